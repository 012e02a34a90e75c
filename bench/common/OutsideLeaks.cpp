// Fontconfig keeps a cache for the life of the process (Qt's fonts load it); the leak
// checker of the sanitizer build is told so, as the window tests tell it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libQt6Gui.so\nleak:libdbus-1.so\n";
}
