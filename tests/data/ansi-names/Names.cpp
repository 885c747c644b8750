/*
 * Checks whether a path exists and reports the current working directory.
 */
#include <filesystem>

bool Exists(const std::string& name) { return std::filesystem::exists(std::filesystem::path(name)); }
std::string Here() { return std::filesystem::current_path().string(); }
