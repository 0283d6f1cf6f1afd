// The command lines of the game and its tools: each row one invocation, its exit code and the line
// the user reads first (or last), on standard output or standard error.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Programs.h"
#include "host/TempFolder.h"
#include "host/core/Log.h"
#include "host/net/LocalContentHost.h"

namespace {

using programs::Output;

// A loopback port nobody listens on (bound, then let go).
int closedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the address leaves sin_port at 0, which asks the system to pick a free port;
    // getsockname then reads back the one it chose.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // If either call fails, port stays 0 and that is what the caller gets.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Creates the parent folder first, so callers can name files in folders that do not exist yet. An
// ASSERT returns only from this function: a failed write is recorded as a test failure, but the
// caller carries on.
void write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(host::Files::createFolders(host::Files::folder(path)));
    ASSERT_TRUE(host::Files::writeText(path, text));
}

// A served demo world and a few scripts, shared by every row.
class CommandLines : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The order matters: the served folder must
    // exist for the server to start, and the server must be started before the pack step, which
    // takes its host name. The world is packed into a folder that is already being served.
    static void SetUpTestSuite() {
        scratch = new TempFolder();
        server = new host::LocalContentHost();
        std::filesystem::create_directories(*scratch / "served");
        // Holds the log lines of the server running inside this process until set-up ends.
        host::LogCapture quiet;
        // The certificates go in a folder beside the served one, not within it; a row below
        // expects the content host program to refuse the nested arrangement.
        ASSERT_TRUE(server->start(*scratch / "served", *scratch / "certs"));
        std::string world = std::string(ASHGROVE_SOURCE_DIR) + "/content/world";
        Output packed = programs::run(
            "ashgrove-pack", {world, *scratch / "served", "--host", server->hostName()}, scratch->path());
        // Without a packed world the game runs could not reach the menu, so set-up stops here and
        // shows the packer's own error output.
        ASSERT_EQ(packed.exitCode, 0) << packed.err;
        // The line breaks in these scripts matter, because the expected messages quote line
        // numbers.
        write(*scratch / "scripts/ok.txt", "void main()\n{\n  printf(\"hi\");\n}\n");
        write(*scratch / "scripts/unclosed.txt", "void main()\n{\n  if (1)\n  {\n  printf(\"x\");\n}\n");
        write(*scratch / "scripts/quote.txt", "void main()\n{\n  printf(\"x);\n}\n");
        write(*scratch / "scripts/expression.txt", "void main()\n{\n  x = 1;\n  y = 1 +;\n}\n");
        // This script parses; its fault shows only when it runs, so it covers the exit code of a
        // run that logs an error.
        write(*scratch / "scripts/logs-error.txt", "void main()\n{\n  nosuchfunction(3);\n}\n");
        write(*scratch / "scripts/no-camera.txt", "void main()\n{\n  cam = getMainCamera();\n  printf(cam.fov);\n}\n");
        write(*scratch / "scripts/header.txt",
              "void broken(x)\n{\n  printf(\"never\");\n}\nvoid main()\n{\n  printf(\"main runs\");\n}\n"
              "void other() {\n  printf(\"other runs\");\n}\n");
        // The file exists but holds no certificate, which separates this case from a CA file that
        // is missing altogether.
        write(*scratch / "untrusted.pem", "not a certificate\n");
        // A full copy of the world in which only the list is replaced, so a pack failure can come
        // only from the list. Here the map element is never closed, so the XML is malformed.
        std::filesystem::copy(world, *scratch / "badxml", std::filesystem::copy_options::recursive);
        write(*scratch / "badxml/ashgrove.xml", "<worldList><map><sceneName>A</sceneName></worldList>\n");
        std::filesystem::copy(world, *scratch / "nomap", std::filesystem::copy_options::recursive);
        // Well-formed, but with no map in it: this must get past the XML parser and fail on the
        // content.
        write(*scratch / "nomap/ashgrove.xml", "<worldList></worldList>\n");
    }
    static void TearDownTestSuite() {
        // The server goes before the scratch folder because its served and certificate folders lie
        // inside it.
        delete server;
        delete scratch;
    }

    // {scratch}, {host}, {ca}, {busy} (a port in use), {closed} and {source} filled in.
    static std::string fill(std::string s) {
        static const int closed = closedPort();  // one port for the arguments and the expected text
        // Built on each call from the live server and scratch folder, so fill can be used only
        // between suite set-up and tear-down.
        const std::pair<std::string, std::string> subs[] = {
            {"{scratch}", scratch->path()},
            {"{host}", server->hostName()},
            {"{ca}", server->caFile()},
            {"{busy}", std::to_string(server->port())},
            {"{closed}", std::to_string(closed)},
            {"{source}", ASHGROVE_SOURCE_DIR},
        };
        // Each search starts again from the beginning until the key is gone, so repeated keys are
        // all filled. A value must therefore not contain its own key, or the loop would not end.
        // Keys are handled in table order, and text without any key comes back unchanged.
        for (const auto& [key, value] : subs)
            for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
        return s;
    }

    // Static because GoogleTest builds a new fixture object for each test, while these two are
    // shared by the whole suite. SetUpTestSuite creates them and TearDownTestSuite deletes them;
    // they are null before that.
    static TempFolder* scratch;
    static host::LocalContentHost* server;
};

TempFolder* CommandLines::scratch = nullptr;
host::LocalContentHost* CommandLines::server = nullptr;

enum class Stream { Out, Err };
// Last suits runs that print other lines before the one of interest. Trailing newlines are dropped
// before the last line is taken, so the final newline does not make it empty.
enum class Line { First, Last };

// Rows are brace-initialised by position, so the order of these members is part of every table
// below. The last three can be left out, but a row that sets onlyLine must also spell out prefix
// and errHas. The arguments, text and errHas may hold placeholders in braces, which check fills
// in.
struct Row {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    int exitCode;
    Stream stream;
    Line line;
    std::string text;  // the whole line, or its start when `prefix`
    bool prefix = false;
    std::string errHas = "";  // text standard error must hold somewhere
    bool onlyLine = false;    // the checked stream holds just that one line
};

// Runs the rows one after another and compares each with what it expects. The substitution comes
// in as a function because fill is a protected member of the fixture and this is a free function.
// Checks are EXPECTs, so one bad row does not hide the ones after it.
void check(const std::vector<Row>& rows, const std::function<std::string(std::string)>& fill,
           const std::string& scratch) {
    for (const Row& r : rows) {
        std::vector<std::string> args;
        for (const auto& a : r.args) args.push_back(fill(a));
        // Every run captures into the same two files under scratch, truncated at each start, so
        // rows must not run in parallel.
        Output o = programs::run(r.program, args, scratch);
        // Refers into o, which lives until the end of this pass of the loop.
        const std::string& stream = r.stream == Stream::Out ? o.out : o.err;
        std::string got = r.line == Line::First ? programs::firstLine(stream) : programs::lastLine(stream);
        // The expected text goes through the same substitution as the arguments, so paths and
        // ports agree on both sides.
        std::string want = fill(r.text);
        // Both streams go into the failure message, because the cause often stands on the one that
        // is not compared.
        std::string context = std::string(r.name) + "\nstdout:\n" + o.out + "stderr:\n" + o.err;
        EXPECT_EQ(o.exitCode, r.exitCode) << context;
        // For a prefix row the line is cut to the length of the wanted text. substr stops at the
        // end of a shorter line, so too little output fails the comparison instead of throwing.
        EXPECT_EQ(r.prefix ? got.substr(0, want.size()) : got, want) << context;
        // Looks at standard error whichever stream the row compares; an empty errHas means there
        // is nothing to look for.
        if (!r.errHas.empty()) {
            EXPECT_NE(o.err.find(fill(r.errHas)), std::string::npos) << context;
        }
        // Compares the whole stream with the line plus one newline, so extra lines, or a missing
        // final newline, fail.
        if (r.onlyLine) {
            EXPECT_EQ(stream, got + "\n") << context;
        }
    }
}

// The rows keep to one rule for exit codes: 0 for help, 2 for a command line that is itself wrong,
// and 1 for a well-formed one whose work fails, such as a missing folder or a busy port. Usage
// errors point to --help; the others name the file, folder or port concerned.
TEST_F(CommandLines, HelpAndBadArguments) {
    const auto O = Stream::Out;
    const auto E = Stream::Err;
    const auto F = Line::First;
    // The common start of four messages; each row appends the quoted value it passed. The cases
    // cover letters only, digits followed by letters, a negative number, and 0, which is just
    // below the range.
    const std::string frames = "ashgrove: --frames takes a whole number from 1 to 100000000, not ";
    // clang-format off
    std::vector<Row> rows = {
        {"game help", "ashgrove", {"--help"}, 0, O, F, "usage: ashgrove [OPTION]..."},
        {"pack help", "ashgrove-pack", {"-h"}, 0, O, F,
         "usage: ashgrove-pack WORLD_FOLDER OUT_FOLDER [OPTION]..."},
        {"host help", "ashgrove-content-host", {"--help"}, 0, O, F,
         "usage: ashgrove-content-host FOLDER [OPTION]..."},
        {"script help", "ashgrove-script", {"--help"}, 0, O, F,
         "usage: ashgrove-script FILE [FUNCTION] [OPTION]..."},
        {"stand-ins help", "ashgrove-standins", {"--help"}, 0, O, F,
         "usage: ashgrove-standins [CONTENT] [OPTION]..."},
        {"stand-ins with two folders", "ashgrove-standins", {"a", "b"}, 2, E, F,
         "ashgrove-standins: unexpected argument b (see --help)"},
        {"terrain help", "ashgrove-terrain", {"--help"}, 0, O, F, "usage: ashgrove-terrain [SCENE_FILE] [OPTION]..."},
        {"terrain with two scenes", "ashgrove-terrain", {"a.json", "b.json"}, 2, E, F,
         "ashgrove-terrain: unexpected argument b.json (see --help)"},
        {"terrain unknown option", "ashgrove-terrain", {"--size", "10"}, 2, E, F,
         "ashgrove-terrain: unknown option --size (see --help)"},
        {"navigation bake help", "ashgrove-navbake", {"--help"}, 0, O, F,
         "usage: ashgrove-navbake [SCENE_FILE] [OPTION]..."},
        {"navigation bake unknown option", "ashgrove-navbake", {"--fast"}, 2, E, F,
         "ashgrove-navbake: unknown option --fast (see --help)"},
        {"navigation bake scene missing", "ashgrove-navbake", {"{scratch}/nowhere.json"}, 1, E, F,
         "ashgrove-navbake: cannot read {scratch}/nowhere.json as a scene"},
        {"terrain scene missing", "ashgrove-terrain", {"{scratch}/nowhere.json"}, 1, E, F,
         "ashgrove-terrain: cannot read {scratch}/nowhere.json"},

        {"frames not a number", "ashgrove", {"--frames", "abc"}, 2, E, F, frames + "\"abc\" (see --help)"},
        {"frames with letters after", "ashgrove", {"--frames=10x"}, 2, E, F, frames + "\"10x\" (see --help)"},
        {"frames negative", "ashgrove", {"--frames", "-5"}, 2, E, F, frames + "\"-5\" (see --help)"},
        {"frames zero", "ashgrove", {"--frames", "0"}, 2, E, F, frames + "\"0\" (see --help)"},
        {"unknown option", "ashgrove", {"--fullscreen"}, 2, E, F,
         "ashgrove: unknown option --fullscreen (see --help)"},
        {"value missing", "ashgrove", {"--data-dir"}, 2, E, F,
         "ashgrove: --data-dir needs a value DIR (see --help)"},
        {"switch given a value", "ashgrove", {"--headless=yes"}, 2, E, F,
         "ashgrove: --headless takes no value (see --help)"},
        {"bad log level", "ashgrove", {"--log-level", "loud"}, 2, E, F,
         "ashgrove: --log-level takes debug, info, warning or error, not \"loud\" (see --help)"},
        {"bad ads mode", "ashgrove", {"--ads=maybe"}, 2, E, F,
         "ashgrove: --ads takes finished, failed, skipped or none, not \"maybe\" (see --help)"},
        {"bad ads delay", "ashgrove", {"--ads-delay", "nan"}, 2, E, F,
         "ashgrove: --ads-delay takes seconds from 0 to 3600, not \"nan\" (see --help)"},
        {"bad content host", "ashgrove", {"--content-host", "a/b"}, 2, E, F,
         "ashgrove: --content-host takes HOST[:PORT], not \"a/b\" (see --help)"},
        {"bad datagram destination", "ashgrove", {"--datagram-to", "10.0.0"}, 2, E, F,
         "ashgrove: --datagram-to takes a dotted IPv4 address, not \"10.0.0\" (see --help)"},
        {"stray argument", "ashgrove", {"extra"}, 2, E, F,
         "ashgrove: unexpected argument extra (see --help)"},

        {"port not a number", "ashgrove-content-host", {"{scratch}/served", "--port", "notaport"}, 2, E, F,
         "ashgrove-content-host: --port takes a whole number from 0 to 65535, not \"notaport\" (see --help)"},
        {"port too large", "ashgrove-content-host", {"{scratch}/served", "--port", "65536"}, 2, E, F,
         "ashgrove-content-host: --port takes a whole number from 0 to 65535, not \"65536\" (see --help)"},
        {"host without folder", "ashgrove-content-host", {}, 2, E, F,
         "ashgrove-content-host: no FOLDER given (see --help)"},
        {"host folder missing", "ashgrove-content-host", {"{scratch}/nowhere"}, 1, E, F,
         "[Error] Content host: no folder {scratch}/nowhere"},
        {"host on a busy port", "ashgrove-content-host", {"{scratch}/served", "--port", "{busy}"}, 1, E, F,
         "[Error] Content host: port {busy} on 127.0.0.1 is in use"},
        {"host certificates inside the folder", "ashgrove-content-host",
         {"{scratch}/served", "--cert-dir", "{scratch}/served/certs"}, 1, E, F,
         "[Error] Content host: the certificate folder {scratch}/served/certs is inside the served folder"},

        {"pack without host", "ashgrove-pack", {"{source}/content/world", "{scratch}/out"}, 2, E, F,
         "ashgrove-pack: --host HOST[:PORT] is required (see --help)"},
        {"pack without output", "ashgrove-pack", {"{source}/content/world", "--host", "h"}, 2, E, F,
         "ashgrove-pack: no OUT_FOLDER given (see --help)"},
        {"pack malformed list", "ashgrove-pack",
         {"{scratch}/badxml", "{scratch}/out-bad", "--host", "h:1"}, 1, E, F,
         "ashgrove-pack: ashgrove.xml is not well-formed XML: ", true},
        {"pack list without a map", "ashgrove-pack",
         {"{scratch}/nomap", "{scratch}/out-nomap", "--host", "h:1"}, 1, E, F,
         "ashgrove-pack: ashgrove.xml lists no map"},
        {"pack missing world", "ashgrove-pack",
         {"{scratch}/nowhere", "{scratch}/out-none", "--host", "h:1"}, 1, E, F,
         "ashgrove-pack: no readable ashgrove.xml in {scratch}/nowhere"},

        {"script frames zero", "ashgrove-script", {"{scratch}/scripts/ok.txt", "--frames", "0"}, 2, E, F,
         "ashgrove-script: --frames takes a whole number from 1 to 100000000, not \"0\" (see --help)"},
        {"script without file", "ashgrove-script", {}, 2, E, F,
         "ashgrove-script: no FILE given (see --help)"},
    };
    // clang-format on
    check(rows, fill, scratch->path());
}

// Exit code 1 covers more than scripts that cannot be run: a script that ran but logged an error
// ends with 1 too. In the header rows the program prints its normal output and still returns 1, so
// standard output alone does not tell success from failure.
TEST_F(CommandLines, ScriptRunsAndTheirErrors) {
    const auto O = Stream::Out;
    const auto E = Stream::Err;
    const auto F = Line::First;
    // Needed where a summary follows earlier messages. For header.txt, the complaint about the
    // header must be somewhere on standard error, while the count of logged errors must be its
    // last line.
    const auto L = Line::Last;
    // clang-format off
    std::vector<Row> rows = {
        {"runs", "ashgrove-script", {"{scratch}/scripts/ok.txt"}, 0, O, F, "hi"},
        {"traces at debug", "ashgrove-script", {"{scratch}/scripts/ok.txt", "--log-level", "debug"}, 0, O, F,
         "Parsed buffer [[[void main()]]] at line 2"},
        {"missing file", "ashgrove-script", {"{scratch}/scripts/missing.txt"}, 1, E, F,
         "ashgrove-script: no file {scratch}/scripts/missing.txt"},
        {"missing function", "ashgrove-script", {"{scratch}/scripts/ok.txt", "nope"}, 1, E, F,
         "ashgrove-script: no function nope in {scratch}/scripts/ok.txt"},
        {"unclosed brace", "ashgrove-script", {"{scratch}/scripts/unclosed.txt"}, 1, E, F,
         "ashgrove-script: {scratch}/scripts/unclosed.txt:2: this { is never closed"},
        {"unclosed quote", "ashgrove-script", {"{scratch}/scripts/quote.txt"}, 1, E, F,
         "ashgrove-script: {scratch}/scripts/quote.txt:3: this quote is never closed"},
        {"bad expression", "ashgrove-script", {"{scratch}/scripts/expression.txt"}, 1, E, L,
         "ashgrove-script: {scratch}/scripts/expression.txt:4: this expression does not parse"},
        {"script logs an error", "ashgrove-script", {"{scratch}/scripts/logs-error.txt"}, 1, E, L,
         "ashgrove-script: {scratch}/scripts/logs-error.txt: the script logged 1 error"},
        // A function whose header does not read is reported; the file's first other function runs,
        // and the error it logged makes the exit code.
        {"bad header, the next function runs", "ashgrove-script", {"{scratch}/scripts/header.txt"}, 1, O, F,
         "main runs", false, "ashgrove-script: {scratch}/scripts/header.txt:1: this function header does not parse",
         true},
        {"bad header is reported", "ashgrove-script", {"{scratch}/scripts/header.txt"}, 1, E, L,
         "ashgrove-script: {scratch}/scripts/header.txt: the script logged 1 error"},
        {"bad header, another function named", "ashgrove-script", {"{scratch}/scripts/header.txt", "other"}, 1, O,
         F, "other runs", false, "", true},
        // No map, no main camera: the read is answered as the game answers it, with the error.
        {"a property of a handle holding nothing", "ashgrove-script", {"{scratch}/scripts/no-camera.txt"}, 1, O, F,
         "0", false, "[Error] getPropertyValue: not supported case fov!"},
    };
    // clang-format on
    check(rows, fill, scratch->path());
}

// The game prints one line on standard output: its summary (script traces stay off).
TEST_F(CommandLines, GameRunsEndWithASummary) {
    // Each row has a data folder of its own, so neither saved state nor the log of one run can
    // influence another. The run that must reach the menu gets 2000 frames, while those expected
    // to fail to fetch the world list get 120.
    const auto O = Stream::Out;
    const auto F = Line::First;
    // clang-format off
    std::vector<Row> rows = {
        {"reaches the main menu", "ashgrove",
         {"--headless", "--frames", "2000", "--data-dir", "{scratch}/data-ok",
          "--content-host", "{host}", "--ca-file", "{ca}"},
         0, O, F, "ashgrove: reached the main menu; 2000 frames, headless (--headless); 0 errors, "},
        {"untrusted certificate", "ashgrove",
         {"--headless", "--frames", "120", "--data-dir", "{scratch}/data-ca",
          "--content-host", "{host}", "--ca-file", "{scratch}/untrusted.pem"},
         1, O, F, "ashgrove: did not reach the main menu", true},
        {"missing CA file", "ashgrove",
         {"--headless", "--frames", "120", "--data-dir", "{scratch}/data-noca", "--content-host", "{host}",
          "--ca-file", "{scratch}/none.pem"},
         1, O, F, "ashgrove: did not reach the main menu", true},
        {"certificate the system does not trust", "ashgrove",
         {"--headless", "--frames", "120", "--data-dir", "{scratch}/data-sys", "--content-host", "{host}"},
         1, O, F, "ashgrove: did not reach the main menu", true},
        {"unreachable host", "ashgrove",
         {"--headless", "--frames", "120", "--data-dir", "{scratch}/data-off",
          "--content-host", "127.0.0.1:{closed}"},
         1, O, F, "ashgrove: did not reach the main menu", true},
        {"unknown scene", "ashgrove",
         {"--headless", "--frames", "5", "--data-dir", "{scratch}/data-scene", "--scene", "Nope"},
         1, O, F, "ashgrove: did not reach scene Nope; 5 frames, headless (--headless); 1 error, 0 warnings; "
         "the log is in {scratch}/data-scene/ashgrove.log"},
        {"screenshot of the last frame", "ashgrove",
         {"--headless", "--frames", "3", "--data-dir", "{scratch}/data-shot", "--scene", "Module_Menu", "--screenshot",
          "{scratch}/shots/last.png"},
         0, O, F, "ashgrove: reached scene Module_Menu; 3 frames, headless (--headless); 0 errors, 0 warnings; "
         "the log is in {scratch}/data-shot/ashgrove.log"},
    };
    // clang-format on
    rows[0].prefix = true;
    // Each failure names its cause in the log: TLS set-up, the peer's certificate, the connection.
    const std::string fetch = "the world list could not be fetched from https://";
    // These subscripts follow the order of the table above, so a row inserted before them moves
    // the expected causes to the wrong runs. Rows 1 and 2, an unreadable CA file and a missing
    // one, share one message because in both cases no CA certificate can be loaded.
    rows[1].errHas = fetch + "{host}/ashgrove.xml (try 1 of 3): Problem with the SSL CA cert";
    rows[2].errHas = fetch + "{host}/ashgrove.xml (try 1 of 3): Problem with the SSL CA cert";
    // No --ca-file is passed here, so the connection gets as far as the server's certificate and
    // fails on that instead.
    rows[3].errHas = fetch + "{host}/ashgrove.xml (try 1 of 3): SSL peer certificate";
    // The port placeholder must give the same number here as in the arguments, which is why fill
    // keeps a single closed port.
    rows[4].errHas = fetch + "127.0.0.1:{closed}/ashgrove.xml (try 1 of 3): Couldn't connect";
    // Set for every row at once: whatever the outcome, standard output must hold the summary and
    // nothing else.
    for (Row& r : rows) r.onlyLine = true;
    check(rows, fill, scratch->path());
    // The summary line does not mention the picture, so the file is checked on its own. The test
    // does not create the shots folder; the program has to.
    EXPECT_TRUE(std::filesystem::is_regular_file(*scratch / "shots/last.png"));
}

// The whole log goes to ashgrove.log in the data folder, the run before kept as ashgrove.log.1;
// standard error shows warnings and errors unless --log-level asks for more.
TEST_F(CommandLines, GameLogGoesToItsFileAndTheConsoleShowsWhatNeedsEyes) {
    // The three runs below share this folder on purpose, since keeping the previous log shows only
    // when runs follow each other in the same place.
    const std::string data = *scratch / "data-log";
    const std::string log = data + "/ashgrove.log";
    // Runs the game for three frames in the shared data folder. Extra options go at the end, so a
    // call with an empty list shows the default behaviour.
    auto run = [&](const std::string& scene, std::vector<std::string> more) {
        std::vector<std::string> args = {"--headless", "--frames", "3", "--data-dir", data, "--scene", scene};
        args.insert(args.end(), more.begin(), more.end());
        return programs::run("ashgrove", args, scratch->path());
    };
    // Matches a whole line, not a part of one. The newline put in front lets the first line of the
    // text match as well; the line must also end in a newline, so a cut-off last line does not
    // count.
    auto has = [](const std::string& text, const std::string& line) {
        return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
    };
    // Logged on the main thread at every start (a line from the ad service's thread may come too late
    // for a three-frame run).
    const std::string info = "[Info] Graphics quality: Very Low";
    const std::string error = "[Error] Scene 'Nope' couldn't be loaded: it is not in the build list or an open bundle";

    Output menu = run("Module_Menu", {});
    // Read before the next run starts, because that run replaces ashgrove.log.
    const std::string first = host::Files::readText(log).value_or("");
    // By default no info line may reach the console, while the next check wants the same kind of
    // line in the file.
    EXPECT_EQ(menu.err.find("[Info]"), std::string::npos) << menu.err;
    EXPECT_TRUE(has(first, info)) << first;

    Output chatty = run("Module_Menu", {"--log-level", "info"});
    // With the level lowered to info, the line that was absent from the console before must now be
    // there.
    EXPECT_TRUE(has(chatty.err, info)) << chatty.err;
    // Compares the complete text, so the earlier log must be kept unchanged, not merely have a
    // file in its place.
    EXPECT_EQ(host::Files::readText(log + ".1").value_or(""), first) << "the run before is kept";

    Output failing = run("Nope", {});
    const std::string third = host::Files::readText(log).value_or("");
    // An error must appear in both places without any option asking for it: on the console here
    // and in the file on the next line.
    EXPECT_TRUE(has(failing.err, error)) << failing.err;
    EXPECT_TRUE(has(third, error)) << third;
    EXPECT_TRUE(has(host::Files::readText(log + ".1").value_or(""), info)) << "only one run before is kept";
}

// The graphics level chosen in the options (the stored "qualityIndex") is in force from the start of
// the next run; a new player starts at the lowest; a stored value outside the levels is clamped.
TEST_F(CommandLines, TheStoredGraphicsLevelIsInForceFromTheStart) {
    const auto O = Stream::Out;
    const auto F = Line::First;
    // The part of the summary that all three rows share; each adds the path of its own log.
    const char* done = "ashgrove: reached scene Module_Menu; 2 frames, headless (--headless); 0 errors, 0 warnings";
    // Written before the game starts, so the level has to come from the stored file. Index 4 is
    // expected to give "Very High", and 99, beyond the levels, to give "Ultra". The folder
    // data-qnew gets no file, which makes it the new player.
    write(*scratch / "data-q4/prefs.json", R"({"values": {"qualityIndex": {"int": 4}}})");
    write(*scratch / "data-q99/prefs.json", R"({"values": {"qualityIndex": {"int": 99}}})");
    std::vector<Row> rows;
    // Only the first entry spells out std::pair: the loop deduces the element type from it, and
    // the other two braced entries are converted to that type.
    for (auto [dir, level] : {std::pair{"data-qnew", "Very Low"}, {"data-q4", "Very High"}, {"data-q99", "Ultra"}}) {
        // The level is an info line: the console shows it when asked to.
        Row r{dir, "ashgrove",
              {"--headless", "--frames", "2", "--data-dir", std::string("{scratch}/") + dir, "--scene", "Module_Menu",
               "--log-level", "info"},
              0, O, F, std::string(done) + "; the log is in {scratch}/" + dir + "/ashgrove.log"};
        // The row compares the summary on standard output, so the level is looked for separately
        // on standard error.
        r.errHas = std::string("Graphics quality: ") + level;
        rows.push_back(r);
    }
    check(rows, fill, scratch->path());
}

TEST_F(CommandLines, ContentHostServesUntilStoppedWithItsCertificateOutsideTheFolder) {
    // Neither a port nor a certificate folder is passed, so the program picks both and the test
    // must learn them from its output.
    programs::Running host("ashgrove-content-host", {*scratch / "served"}, scratch->path());
    // Blocks until the program has written its first line. If it ends without writing one, the
    // result is empty and the prefix check below fails instead of hanging.
    std::string line = host.readLine();
    // Stops just before the port number, which the test cannot know in advance.
    std::string prefix = "Serving " + (*scratch / "served") + " at https://127.0.0.1:";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
    size_t trust = line.find("(trust ");
    ASSERT_NE(trust, std::string::npos) << line;
    // Takes the path out of "(trust PATH)" at the end of the line: 7 is the length of "(trust ",
    // and 8 adds the closing parenthesis. For "x (trust /a/b)", trust is 2 and the size 14, so
    // substr(9, 4) gives "/a/b".
    std::filesystem::path ca = line.substr(trust + 7, line.size() - trust - 8);
    EXPECT_TRUE(std::filesystem::is_regular_file(ca)) << ca;
    // With a start position of 0, rfind can match only at the very beginning, so 0 would mean that
    // the certificate lies under the scratch folder, where the served content is.
    EXPECT_NE(ca.string().rfind(scratch->path(), 0), 0u) << "the certificate is written beside the content";
    // stop sends SIGTERM and waits for the end. A 0 shows that the program handled the signal and
    // left normally; being killed by it would give 128 + 15 = 143.
    EXPECT_EQ(host.stop(), 0);
    // Has to come after stop, which returns once the process has ended, so its own clean-up is
    // over by now.
    EXPECT_FALSE(std::filesystem::exists(ca.parent_path())) << "its own certificate folder is removed";
}

}  // namespace
