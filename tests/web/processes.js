// Processes read from /proc: a process with all its descendants, and the
// processor time each has used. Shared by the browser tests and benchmarks.
'use strict';
const fs = require('fs');

// Clock ticks of user and system time PID has used.
function cpuTicks(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);  // utime + stime
}

// ROOT and all its descendants, parents first: [pid, command line].
function processTree(root) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const parent = Number(fs.readFileSync(`/proc/${name}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch (error) { /* ended meanwhile */ }
  }
  const found = [];
  const visit = (pid) => {
    let command = '';
    try { command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch (error) { return; }
    found.push([pid, command]);
    for (const child of children.get(pid) || []) visit(child);
  };
  visit(root);
  return found;
}

module.exports = { cpuTicks, processTree };
