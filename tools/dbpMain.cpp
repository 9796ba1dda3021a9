// dbp's entry point: the tool itself is DbpRun (dbp.cpp).
int DbpRun(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) { return DbpRun(argc, argv); }
