// Runs before the program starts. Under Node the program sees the host's
// environment (VERBORA_SCRIPT, VERBORA_SEED, ...), as the native one does.
if (typeof process === 'object' && process.versions && process.versions.node) {
  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    for (var name in process.env) ENV[name] = process.env[name];
  });
}
