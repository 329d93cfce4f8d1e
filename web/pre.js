// Runs before the program starts. Under Node the program sees the host's
// environment (VERBORA_SCRIPT, VERBORA_SEED, ...), as the native one does; in
// the page, the settings the page took from its address (Module.environment).
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var settings = Module['environment'] || {};
  if (typeof process === 'object' && process.versions && process.versions.node) {
    settings = process.env;
  }
  for (var name in settings) ENV[name] = String(settings[name]);
});
