#pragma once
// Where the tests find the source tree and the programs of their build. Only BuildTree.cpp knows the
// source folder's absolute path, so the other test sources compile the same in every clone and a
// compiler cache serves a second clone.

#include <filesystem>

namespace zep::test {

// The source tree's root folder.
std::filesystem::path SourceFolder();

// A folder of the build this test program belongs to ("bin", "packages"): the test programs live in
// <build>/tests.
std::filesystem::path BuildFolder(const char* name);

} // namespace zep::test
