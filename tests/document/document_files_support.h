#pragma once
// The document tests' fixture: a private folder to write documents into and
// read them back from, and the lines of a written document.
#include "document/DocumentIO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace document_files_support {

using namespace tarvo;

// ------------------------------------------------------------ fixtures

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvo-doc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        folder = dir + "/";
        // Reading a document makes its folder current; an earlier test may have
        // left the process in a folder that no longer exists.
        std::error_code cwdError;
        savedCwd = std::filesystem::current_path(cwdError);
        if (cwdError) savedCwd = std::filesystem::temp_directory_path();
    }
    void TearDown() override {
        std::error_code back;
        std::filesystem::current_path(savedCwd, back);
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f << bytes;
    }
    std::string get(const std::string& name) {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    int load(RDocument& doc, const std::string& bytes) {
        put("in.TVL", bytes);
        return LoadDocument(doc, folder, "in.TVL");
    }
    std::string dir, folder;
    std::filesystem::path savedCwd;
};

// Lines of a document text without the byte-order mark.
inline std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    DocumentLineReader in(bytes);
    std::string line;
    while (in.next(line))
        lines.push_back(line);
    return lines;
}

} // namespace document_files_support
