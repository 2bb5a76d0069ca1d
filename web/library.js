// JS functions that SDL's browser code calls from its inline scripts, where the linker cannot
// see them: Web.cpp calls ironmane_web_deps once, which brings them into index.js.
mergeInto(LibraryManager.library, {
  ironmane_web_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  ironmane_web_deps: function() {},
});
