// Runs inside index.js before the program. The save folder (SDL_GetPrefPath, under /libsdl)
// lives in the browser's IndexedDB: it is read back before main runs, and written out a moment
// after each committed save (at most four times a second), every few seconds for the analytics
// log, and when the page is hidden or closed.
(function () {
  var root = '/libsdl';
  var loaded = false;
  var timer = null;
  var busy = false;
  var again = false;

  function save() {
    timer = null;
    if (!loaded) return;  // never write an empty folder over saves not yet read
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('Ironmane: saving to the browser storage failed:', err);
      else Module.ironmaneSaves = (Module.ironmaneSaves || 0) + 1;
      if (again) {
        again = false;
        save();
      }
    });
  }

  Module.ironmaneSaveSoon = function () {
    if (!timer) timer = setTimeout(save, 250);
  };
  Module.ironmaneSaveNow = function () {
    if (timer) clearTimeout(timer);
    save();
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(root);
    FS.mount(IDBFS, {}, root);
    addRunDependency('ironmane-saves');
    FS.syncfs(true, function (err) {
      if (err) console.warn('Ironmane: the browser storage could not be read:', err);
      loaded = true;
      removeRunDependency('ironmane-saves');
    });
  });

  addEventListener('pagehide', Module.ironmaneSaveNow);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.ironmaneSaveNow();
  });
  setInterval(Module.ironmaneSaveSoon, 5000);
})();
