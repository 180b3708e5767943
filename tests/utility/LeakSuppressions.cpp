// Fontconfig keeps a few blocks of its configuration cache unreachable for the whole process once Qt
// has drawn any text; the AddressSanitizer build would report that on every test that paints text.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
