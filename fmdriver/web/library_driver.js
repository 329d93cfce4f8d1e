// The driver's calls out to its worker script (worker_main.js).
mergeInto(LibraryManager.library, {
  verbora_driver_status: function (value) {
    Module.driverStatus(value);
  },
});
