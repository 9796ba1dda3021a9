// dbp's entry point: the tool itself is DbpRun (dbp.cpp).
namespace tools {
int DbpRun(int argc, wchar_t** argv);
}  // namespace tools

int wmain(int argc, wchar_t** argv) { return tools::DbpRun(argc, argv); }
