// Runs before the game starts: the player's files (settings, best scores,
// levels) live under the home folder, kept in the browser's IndexedDB. They
// are read in before main, and written back after every save (web_page.cpp).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var home = '/home/web_user';
  FS.mount(IDBFS, {}, home);
  addRunDependency('player-files');
  FS.syncfs(true, function (error) {
    if (error) console.warn('Could not read the files kept in the browser:', error);
    removeRunDependency('player-files');
  });
});
