// Compile listing (golden, derived by hand), named variables and local arrays.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "equation/EquationEval.h"
#include "eval_host_support.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Gives a listing test its own directory under the system's temp path and a file name inside it.
// The file itself is not created here, so a test can also check that nothing was written.
class ListingFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Seed and test name together keep tests that run side by side out of each other's
        // directory.
        dir =
            fs::temp_directory_path() /
            ("tarvo_listing_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Listings are appended to an existing file, so leftovers of an aborted run with the same
        // name would end up in front of the expected text.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "run.LOG$").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps the CR LF pairs as they are on disk, which the golden texts compare byte
    // for byte. A file that cannot be opened reads as an empty string.
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
    std::string path;
};

// The run road's frame around each group's listing.
void compileGroup(SolverHost& h, int g, const std::string& name, const Lines& lines) {
    // The closing bracket comes from the caller's name argument, as in "Density]".
    h.ev.SymFileWriteLine("[Equation group " + std::to_string(g) + " : " + name);
    h.ev.SymFileWriteLine("___ISN@___PNT:__STATEMENT____________");
    // The group must be selected before compile, which stores its byte code under the current
    // group.
    h.ev.currentGroup = g;
    h.ev.compile(lines);
    h.ev.SymFileWriteLine("");
}

// Compiles three groups into one file, compares listing and byte code with hand-made values, then
// runs the groups. The position column is one-based: the first rho statement is listed at 7 and
// its code starts at index 6 of the group's vector. Comments and blank lines add no code, so they
// share the position of whatever follows, as the last three lines of group 7 do at 19.
TEST_F(ListingFile, ThreeGroupGolden) {
    SolverHost h;
    h.ev.symFileName = path;
    compileGroup(h, 0, "Density]",
                 {"# density of water", "%IF: T > 100", "  rho = 958.4   # steam side", "%ELSE",
                  "  rho = 999.8*(1 - 2.1E-4*(T - 20))", "%ENDIF"});
    // The "&" joins two source lines into one statement. The second still gets its own statement
    // number in the listing, but its position column stays blank.
    compileGroup(h, 3, "Force]", {"force{1} = 0", "force{2} = -9.8*(rho - &", "   1000)"});
    // The blanks behind 5E3 are missing from the expected listing: trailing blanks are cut before
    // a line is written.
    compileGroup(
        h, 7, "Heat source]",
        {"GLOBAL::q0 = 5E3     ", "%IF: region ~ 2", "  q = GLOBAL::q0*2", "%ENDIF", "", "# end"});
    // Stops here if anything was reported, since listing and code would then differ for a reason
    // that the comparisons below do not show.
    ASSERT_EQ(h.ev.errorCount + h.ev.warningCount, 0);

    // Positions worked out by hand from the byte code: in the density group
    // the %ELSE skip (at 10) and the %IF jump (at 5) each gain one operand
    // byte; the heat-source %IF jump (at 10) gains one.
    const std::string expected = "[Equation group 0 : Density]\r\n"
                                 "___ISN@___PNT:__STATEMENT____________\r\n"
                                 "     1@000001:  # density of water\r\n"
                                 "     2@000001:  %IF: T > 100\r\n"
                                 "     3@000007:    rho = 958.4   # steam side\r\n"
                                 "     4@000011:  %ELSE\r\n"
                                 "     5@000013:    rho = 999.8*(1 - 2.1E-4*(T - 20))\r\n"
                                 "     6@000028:  %ENDIF\r\n"
                                 "\r\n"
                                 "[Equation group 3 : Force]\r\n"
                                 "___ISN@___PNT:__STATEMENT____________\r\n"
                                 "     1@000001:  force{1} = 0\r\n"
                                 "     2@000006:  force{2} = -9.8*(rho - &\r\n"
                                 "     3@      :     1000)\r\n"
                                 "\r\n"
                                 "[Equation group 7 : Heat source]\r\n"
                                 "___ISN@___PNT:__STATEMENT____________\r\n"
                                 "     1@000001:  GLOBAL::q0 = 5E3\r\n"
                                 "     2@000006:  %IF: region ~ 2\r\n"
                                 "     3@000012:    q = GLOBAL::q0*2\r\n"
                                 "     4@000019:  %ENDIF\r\n"
                                 "     5@000019:  \r\n"
                                 "     6@000019:  # end\r\n"
                                 "\r\n";
    EXPECT_EQ(read(), expected);

    using Bytes = std::vector<int8_t>;
    // The operands behind 53 run on from group to group: group 0 ends with -7, group 3 starts with
    // -8 and group 7 with -12. These bytes therefore hold only when the groups are compiled in
    // this order in a fresh host.
    EXPECT_EQ(h.ev.groups[0].code,
              (Bytes{12, 53, -2, 37, 103, -7, 53, -3, 121, 7,  101, -16, 53, -4,
                     53, -5, 53, -6, 12,  53, -7, 32, 33,  32, 33,  121, 7}));
    EXPECT_EQ(h.ev.groups[3].code,
              (Bytes{53, -8, 121, 10, -2, 53, -9, 53, -10, 7, 53, -11, 32, 33, 32, 121, 10, -3}));
    EXPECT_EQ(h.ev.groups[7].code, (Bytes{53, -12, 121, 54, -2, 20, 53, -13, 42, 103, -8, 54, -2,
                                          53, -14, 33, 121, 16}));

    // And the groups compute what they say.
    h.cell.T = 50;
    // T = 50 fails T > 100, so the %ELSE formula applies: 999.8 * (1 - 0.0063) = 993.50126.
    h.run(0);
    EXPECT_NEAR(h.cell.rho, 999.8 * (1 - 2.1e-4 * 30), 1e-9);
    h.cell.T = 150;
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 958.4);
    // Group 3 reads the rho that the run before left in the cell, so the order of runs matters:
    // -9.8 * (958.4 - 1000) = 407.68.
    h.run(3);
    EXPECT_DOUBLE_EQ(h.cell.force[2], -9.8 * (958.4 - 1000));
    // The "~" comparison takes 2.4 as equal to 2, so the block runs and q becomes 5000 * 2. With
    // region 3 below, it is skipped.
    h.cell.region = 2.4;
    h.run(7);
    EXPECT_DOUBLE_EQ(h.cell.q, 1e4);
    // A marker value: it survives only if the next run really jumps over the assignment.
    h.cell.q = -1;
    h.cell.region = 3;
    h.run(7);
    EXPECT_DOUBLE_EQ(h.cell.q, -1);
}

// A compile_and_go call lists its text without a group heading and starts again at statement 1,
// position 1. The line break inside the second text makes it two listed lines, the latter with a
// blank position.
TEST_F(ListingFile, CompileAndGoListsItsStatementAndAppends) {
    SolverHost h;
    h.ev.symFileName = path;
    {
        std::ofstream pre(path, std::ios::binary);
        // Content that is already in the file must still stand in front of the listing afterwards.
        pre << "summary\r\n";
    }
    h.ev.currentGroup = 0;
    h.ev.compile_and_go("(T*2)");
    h.ev.compile_and_go("(a &\r\nb)");
    EXPECT_EQ(read(),
              "summary\r\n     1@000001:  (T*2)\r\n     1@000001:  (a &\r\n     2@      :  b)\r\n");
}

// A name made of blanks counts as no name, both for the listing made by compile and for a line
// written directly.
TEST_F(ListingFile, NothingWrittenWithoutName) {
    SolverHost h;
    h.ev.symFileName = "   ";
    h.compile(0, {"rho = 1"});
    h.ev.SymFileWriteLine("x");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ListingFile, UnopenableFileIsSkipped) {
    SolverHost h;
    // The directory "missing" is not created, so opening the file fails. That must neither count
    // as a compile error nor stop the code from being built and run.
    h.ev.symFileName = (dir / "missing" / "run.LOG$").string();
    h.compile(0, {"rho = 1"});
    EXPECT_EQ(h.ev.errorCount, 0);
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 1);
}

// With 101 nested %IF lines the compile gives up and the listing is withheld as a whole, so not
// even an empty file appears. The same evaluator then compiles other lines, which shows that the
// suppression does not outlast the failed compile.
TEST_F(ListingFile, TooDeepWritesNoListing) {
    SolverHost h;
    h.ev.symFileName = path;
    Lines lines(101, "%IF: 1");
    h.compile(0, lines);
    EXPECT_EQ(h.ev.message.back(), "(E) Too deep %IF block");
    EXPECT_FALSE(fs::exists(path));
    // Errors of other kinds are listed as usual.
    h.compile(0, {"# c", "x = 1", ""});
    // All three lines stand at position 1 because none of them left any code behind.
    EXPECT_EQ(read(), "     1@000001:  # c\r\n     2@000001:  x = 1\r\n     3@000001:  \r\n");
}

// Follows the way from a run-time warning back to its source line. With T = 1 the divisor T - T is
// zero, and the warning carries the code index of the division.
TEST(Listing, WarningPointerFindsItsStatement) {
    SolverHost h;
    h.compile(0, {"# c", "%IF: T > 0", "  a = 1", "%ELSEIF: T < (-5)", "  a = 2", "%ENDIF",
                  "rho = T/(T - T)"});
    ASSERT_EQ(h.ev.errorCount, 0);
    h.cell.T = 1;
    h.run(0);
    ASSERT_EQ(h.ev.message.size(), 1u);
    const std::string& line = h.ev.message[0];
    const auto at = line.find("Pointer:");
    ASSERT_NE(at, std::string::npos);
    // Skips the 8 characters of "Pointer:" and reads the six-character number field behind it.
    const int pointer = std::stoi(line.substr(at + 8, 6));
    // The statement with the largest listed position not above pointer + 1.
    int found = -1;
    // Later matches overwrite earlier ones, so among lines that share a position the last one
    // wins. The expected 6 is the zero-based index of the seventh source line, the rho statement.
    for (size_t i = 0; i < h.ev.compileList.size(); ++i)
        if (h.ev.compileList[i].codePos + 1 <= pointer + 1) found = static_cast<int>(i);
    EXPECT_EQ(found, 6);
    EXPECT_EQ(h.ev.groups[0].code[static_cast<size_t>(pointer)], 34); // the "/" itself
}

// Named variables belong to the current group through a stored prefix such as "E001:", and names
// are compared without regard to case. regvar returns 1 for a new variable and 0 for an existing
// one, and hands out one-based indexes: index 1 is localVar[0].
TEST(NamedVariables, RegisterReadReset) {
    REquationEval ev(2, 100);
    ev.currentGroup = 1;
    int index = 0;
    EXPECT_EQ(ev.regvar("Alpha", index, 2.5), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(ev.regvar("ALPHA", index, 9), 0); // exists: value kept
    EXPECT_EQ(index, 1);
    EXPECT_DOUBLE_EQ(ev.localVar[0].value, 2.5);
    EXPECT_EQ(ev.localVar[0].name, "E001:Alpha");
    ev.currentGroup = 0;
    EXPECT_EQ(ev.regvar("alpha", index, 1), 1); // another group's variable
    EXPECT_EQ(index, 2);

    std::string name;
    double value = 0;
    // Unlike regvar, this call counts from zero, and it returns the name without its group prefix.
    EXPECT_EQ(ev.getvarvalue(0, name, value), 0);
    EXPECT_EQ(name, "Alpha");
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_EQ(ev.getvarvalue(2, name, value), -1);
    EXPECT_EQ(ev.getvarvalue(-1, name, value), -1);
    // Deleting sets the value to 0 but keeps the entry, so the indexes of the variables behind it
    // stay valid.
    EXPECT_EQ(ev.delvarvalue(0), 0);
    EXPECT_EQ(ev.localVar.size(), 2u);
    EXPECT_DOUBLE_EQ(ev.localVar[0].value, 0);
    EXPECT_EQ(ev.delvarvalue(5), -1);

    // A registered variable is read by compiled code without a warning.
    ev.regvar("beta", index, 4);
    EXPECT_EQ(ev.compile_and_go("(beta*2)"), 0);
    EXPECT_EQ(ev.warningCount, 0);
    // The result of the expression is found in stack[1]: 4 * 2 = 8.
    EXPECT_DOUBLE_EQ(ev.stack[1], 8);
}

// The return codes depend on the call. Registering gives 0 for success, 1 for a name already
// present and 2 for a size below one; resizearray gives 1 when it had to create the array;
// getarray and delarray give 1 when the name is not found.
TEST(LocalArrays, RegisterResizeRemove) {
    REquationEval ev(2, 100);
    ev.currentGroup = 0;
    const double four[4] = {1, 2, 3, 4};
    EXPECT_EQ(ev.regarrayvalue("a", 4, four), 0);
    EXPECT_EQ(ev.regarray("A", 3), 1);
    EXPECT_EQ(ev.regarray("b", 0), 2);
    EXPECT_EQ(ev.regarray("b", -3), 2);
    // The refused sizes above left no entry behind, otherwise this call would report a duplicate.
    EXPECT_EQ(ev.regarray("b", 2), 0);
    EXPECT_EQ(ev.localArray[1].name, "E000:b");

    // Growing keeps the old values and fills up with zeros; shrinking cuts off the tail, and the
    // stored size follows.
    EXPECT_EQ(ev.resizearray("a", 6), 0);
    EXPECT_EQ(ev.localArray[0].value, (std::vector<double>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(ev.resizearray("a", 2), 0);
    EXPECT_EQ(ev.localArray[0].value, (std::vector<double>{1, 2}));
    EXPECT_EQ(ev.localArray[0].size, 2);
    EXPECT_EQ(ev.resizearray("a", 0), 2);
    EXPECT_EQ(ev.resizearray("c", 3), 1); // created
    EXPECT_EQ(ev.localArray.size(), 3u);

    std::string name;
    int size = 0;
    // The index is zero-based here, and one outside the list gives an empty result instead of an
    // array.
    auto copy = ev.getarrayvalue(0, name, size);
    ASSERT_TRUE(copy);
    EXPECT_EQ(name, "a");
    EXPECT_EQ(size, 2);
    EXPECT_DOUBLE_EQ(copy[1], 2);
    EXPECT_FALSE(ev.getarrayvalue(3, name, size));
    EXPECT_FALSE(ev.getarrayvalue(-1, name, size));

    // Arrays behind a removed one move forward; code numbers follow them.
    int number = 0;
    EXPECT_EQ(ev.getarray("c", number), 0);
    // getarray numbers from one, so the third array gives 3. After "a" is removed the same array
    // answers with 2, which means that a number fetched before a removal must not be reused after
    // it.
    EXPECT_EQ(number, 3);
    EXPECT_EQ(ev.delarray("A"), 0);
    EXPECT_EQ(ev.delarray("a"), 1);
    EXPECT_EQ(ev.getarray("c", number), 0);
    EXPECT_EQ(number, 2);
    ev.currentGroup = 1;
    EXPECT_EQ(ev.getarray("c", number), 1); // another group's array
    EXPECT_EQ(ev.delarray("c"), 1);
    // The reset reaches beyond the current group: group 1 is selected, yet the remaining arrays of
    // group 0 are gone too.
    ev.resetarray();
    EXPECT_TRUE(ev.localArray.empty());
}

} // namespace
