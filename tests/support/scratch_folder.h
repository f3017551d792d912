// A fresh, empty folder for each test, removed afterwards, plus file helpers.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace vorpa::test {

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The path of `name` (UTF-8) inside the scratch folder, as the library
  // spells it, and as std::filesystem does (which on Windows would read a
  // plain char string in the ANSI code page).
  std::u16string Path(const std::string& name) const;
  std::filesystem::path Native(const std::string& name) const {
    return m_folder / std::u8string(name.begin(), name.end());
  }

  std::filesystem::path m_folder;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// Runs a shell command; its exit status.
int Shell(const std::string& command);
// Text-like data of `size` bytes that compresses as real files do.
std::string SampleText(std::size_t size);
std::u16string U16(const std::string& utf8);

}  // namespace vorpa::test
