// zefra-cli upgrade --report: one JSON document for every way a run ends, every field there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <string>

#include "Processes.h"
#include "SRecord.h"
#include "Sha256.h"
#include "VelomaUpgradeFixture.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

// Each input is hashed twice, whole and in 7-byte pieces, so the hash must carry partial blocks
// across Add calls. For 1000 bytes that is 142 pieces of 7 and a last one of 6. The empty input
// gets no Add at all on the piecewise path and must still give the empty digest.
TEST(Sha256, KnownDigests) {
  const struct {
    std::string input, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& c : cases) {
    cli::Sha256 whole;
    whole.Add(c.input.data(), c.input.size());
    EXPECT_EQ(whole.HexDigest(), c.digest) << c.input.size();
    // Fed in odd pieces, the same.
    cli::Sha256 pieces;
    for (size_t at = 0; at < c.input.size(); at += 7)
      pieces.Add(c.input.data() + at, std::min<size_t>(7, c.input.size() - at));
    EXPECT_EQ(pieces.HexDigest(), c.digest) << c.input.size();
  }
}

// Tests the report that each run writes to report.json in the fixture's directory.
struct RunReport : VelomaUpgradeFixture {
  nlohmann::json Report() const {
    const std::string text = TempDir::Read(dir.File("report.json"));
    // With no callback and exceptions off, nlohmann returns a discarded value for unreadable or
    // missing text instead of throwing. ExpectEveryField's is_object check then fails the test
    // cleanly.
    return nlohmann::json::parse(text, nullptr, false);
  }
};

// Every field of the document with its type; a missing one or another type fails.
void ExpectEveryField(const nlohmann::json& r) {
  ASSERT_TRUE(r.is_object()) << r;
  const struct {
    const char* name;
    nlohmann::json::value_t type;
  } top[] = {{"schema", nlohmann::json::value_t::string},
             {"schema_version", nlohmann::json::value_t::number_integer},
             {"tool", nlohmann::json::value_t::string},
             {"host", nlohmann::json::value_t::string},
             {"started", nlohmann::json::value_t::string},
             {"ended", nlohmann::json::value_t::string},
             {"input", nlohmann::json::value_t::object},
             {"family", nlohmann::json::value_t::string},
             {"images", nlohmann::json::value_t::array},
             {"ports", nlohmann::json::value_t::array},
             {"outcome", nlohmann::json::value_t::string},
             {"exit_status", nlohmann::json::value_t::number_integer}};
  // Only presence and type are checked here. Values that differ by way of ending are checked in
  // each test.
  for (const auto& f : top) {
    ASSERT_TRUE(r.contains(f.name)) << f.name;
    const auto type = r[f.name].type();
    // nlohmann parses a non-negative integer as number_unsigned, so that type is also accepted
    // wherever number_integer is expected, for example for exit_status 0.
    const bool number = type == nlohmann::json::value_t::number_unsigned;
    EXPECT_TRUE(type == f.type || (number && f.type == nlohmann::json::value_t::number_integer))
        << f.name << ": " << r[f.name];
  }
  EXPECT_EQ(r["schema"], "zefra-run-report");
  EXPECT_EQ(r["schema_version"], 1);
  EXPECT_EQ(r["tool"].get<std::string>().rfind("zefra-cli ", 0), 0u);
  for (const char* when : {"started", "ended"})
    EXPECT_EQ(r[when].get<std::string>().size(), 20u) << r[when];  // 2026-12-17T08:04:18Z
  for (const char* f : {"path", "kind", "sha256"})
    EXPECT_TRUE(r["input"].contains(f) && r["input"][f].is_string()) << f;
  for (const auto& i : r["images"])
    for (const char* f : {"role", "name", "sha256", "lines"}) EXPECT_TRUE(i.contains(f)) << f;
  // Every port entry must carry all eight keys, even ones that are empty for its outcome, such as
  // failure on success.
  for (const auto& p : r["ports"])
    for (const char* f :
         {"com", "device", "label", "outcome", "attempts", "last_line", "failure", "seconds"})
      EXPECT_TRUE(p.contains(f)) << f << " in " << p;
}

// The image as the report names it: its digest and its lines.
void ExpectImage(const nlohmann::json& r, const std::string& path) {
  ASSERT_EQ(r["images"].size(), 1u);
  // The digest is computed here from the bytes on disk, so the report must hash the image file
  // exactly as it was read.
  const std::string bytes = TempDir::Read(path);
  cli::Sha256 sum;
  sum.Add(bytes.data(), bytes.size());
  EXPECT_EQ(r["images"][0]["sha256"], sum.HexDigest());
  EXPECT_EQ(r["images"][0]["lines"], 202);  // S0, 200 data records, S7
  EXPECT_EQ(r["images"][0]["role"], "firmware");
}

TEST_F(RunReport, Success) {
  Child sim({kSim, "--family", "veloma"});
  const std::string dev = sim.ReadLine();
  // A stale file sits at the report path first, so the test shows that an existing report is
  // replaced.
  dir.Write("report.json", "an older report");
  const RunResult run = RunProgram({kCli, "upgrade", settings, "--port", dev, "--yes", "--report",
                                    dir.File("report.json")},
                                   {}, noInput);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json r = Report();
  ExpectEveryField(r);
  EXPECT_EQ(r["exit_status"], 0);
  EXPECT_EQ(r["outcome"], "Firmware upgrade successful");
  EXPECT_EQ(r["family"], "veloma");
  EXPECT_EQ(r["input"]["kind"], "settings");
  EXPECT_EQ(r["input"]["path"], settings);
  EXPECT_EQ(r["input"]["sha256"], cli::FileSha256(settings));
  ExpectImage(r, image);
  ASSERT_EQ(r["ports"].size(), 1u);
  const auto& port = r["ports"][0];
  EXPECT_EQ(port["com"].get<std::string>().rfind("COM", 0), 0u) << port;
  EXPECT_EQ(port["device"], dev);
  EXPECT_EQ(port["outcome"], "upgraded");
  EXPECT_EQ(port["attempts"], 1);
  EXPECT_EQ(port["last_line"], 202);
  EXPECT_EQ(port["failure"], "");
  // Replaced whole: no temporary file beside it.
  EXPECT_EQ(dir.Entries().size(), 3u);
}

TEST_F(RunReport, FailureNamesWhereAndWhy) {
  Child sim({kSim, "--family", "veloma", "--set", "stop-at-line=50"});
  const std::string dev = sim.ReadLine();
  const RunResult run = RunProgram({kCli, "upgrade", settings, "--port", dev, "--yes", "--report",
                                    dir.File("report.json")},
                                   {}, noInput);
  ASSERT_EQ(run.exitCode, 1) << run.err;
  const nlohmann::json r = Report();
  ExpectEveryField(r);
  EXPECT_EQ(r["exit_status"], 1);
  EXPECT_EQ(r["outcome"], "Firmware upgrade failed");
  ASSERT_EQ(r["ports"].size(), 1u);
  const auto& port = r["ports"][0];
  EXPECT_EQ(port["outcome"], "failed");
  EXPECT_GE(port["attempts"].get<int>(), 1);
  EXPECT_GE(port["last_line"].get<int>(), 50);
  // The same line the terminal ends with.
  const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
  EXPECT_EQ("zefra-cli: " + port["failure"].get<std::string>() + "\n", last) << run.err;
}

TEST_F(RunReport, RefusalBeforeTheRun) {
  // No terminal and no --yes: nothing is read, but the report says why.
  const RunResult run = RunProgram(
      {kCli, "upgrade", settings, "--port", "COM1", "--report", dir.File("report.json")}, {},
      noInput);
  // Exit status 2 marks a refusal before any port is opened. Family stays empty because nothing
  // was read, yet the input is still hashed.
  ASSERT_EQ(run.exitCode, 2) << run.err;
  const nlohmann::json r = Report();
  ExpectEveryField(r);
  EXPECT_EQ(r["exit_status"], 2);
  EXPECT_NE(r["outcome"].get<std::string>().find("no terminal"), std::string::npos) << r;
  EXPECT_EQ(r["ports"].size(), 0u);
  EXPECT_EQ(r["family"], "");
  EXPECT_EQ(r["input"]["sha256"], cli::FileSha256(settings));
}

TEST_F(RunReport, NoModemFound) {
  // The device does not exist, so no modem answers. Family and image still come from the settings
  // that were read before the port was tried.
  const RunResult run = RunProgram({kCli, "upgrade", settings, "--port", "/dev/ttyNOPE", "--yes",
                                    "--report", dir.File("report.json")},
                                   {}, noInput);
  ASSERT_EQ(run.exitCode, 1) << run.err;
  const nlohmann::json r = Report();
  ExpectEveryField(r);
  EXPECT_EQ(r["family"], "veloma");
  EXPECT_EQ(r["outcome"], "No modems found on system, Check power and cables");
  ExpectImage(r, image);
}

// Ctrl-C (the abort question answered Yes by --yes) and a service manager's stop.
TEST_F(RunReport, AbortAndStopRequest) {
  // The expected statuses follow the shell convention of 128 plus the signal number: SIGINT 2
  // gives 130 and SIGTERM 15 gives 143.
  for (const int signal : {SIGINT, SIGTERM}) {
    // Labels any failure inside this pass with the signal number, since both passes share one
    // report path.
    SCOPED_TRACE(signal);
    // Never takes the download: the run waits for it.
    Child sim({kSim});
    const std::string dev = sim.ReadLine();
    Child cli({kCli, "upgrade", settings, "--port", dev, "--yes", "--report",
               dir.File("report.json")},
              {}, noInput);
    std::string line;
    // ReadLine returns an empty string at end of output or after its 10-second timeout, so an
    // empty line means the CLI never reached the download step.
    while ((line = cli.ReadLine()) != "Sending download request to modem")
      ASSERT_FALSE(line.empty()) << "the run did not reach the download request";
    // The signal is sent only once the run is waiting on the modem, so the report must show that
    // one port as aborted rather than as never started.
    cli.Signal(signal);
    std::string out, err;
    const int status = cli.Finish(out, err);
    EXPECT_EQ(status, signal == SIGINT ? 130 : 143) << err;
    const nlohmann::json r = Report();
    ExpectEveryField(r);
    EXPECT_EQ(r["exit_status"], status);
    EXPECT_EQ(r["outcome"], "Program Aborted");
    ASSERT_EQ(r["ports"].size(), 1u);
    EXPECT_EQ(r["ports"][0]["outcome"], "aborted");
  }
}

// The report path here names the firmware file itself. The run must refuse with status 2 and leave
// the image byte for byte intact, still starting with its S0 record.
TEST_F(RunReport, ItNeverTakesThePlaceOfAnInput) {
  const RunResult run = RunProgram(
      {kCli, "upgrade", settings, "--port", "COM1", "--yes", "--report", dir.File("fw.s37")}, {},
      noInput);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("give the report another name"), std::string::npos) << run.err;
  EXPECT_EQ(TempDir::Read(image), TempDir::Read(dir.File("fw.s37")));
  EXPECT_EQ(TempDir::Read(dir.File("fw.s37")).rfind("S0", 0), 0u);
}

TEST_F(RunReport, ProbeListsTheModemsTheSameWay) {
  // With -n 2 the simulator prints one device path per line, read here in order.
  Child sim({kSim, "-n", "2"});
  const std::string dev1 = sim.ReadLine(), dev2 = sim.ReadLine();
  const RunResult run =
      RunProgram({kCli, "probe", "--json", "--port", dev1, "--port", dev2}, {}, noInput);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json r = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(r.is_object()) << run.out;
  EXPECT_EQ(r["schema"], "zefra-probe");
  EXPECT_EQ(r["schema_version"], 1);
  ASSERT_EQ(r["ports"].size(), 2u);
  for (const auto& p : r["ports"]) {
    // Probe reports each port with outcome "left out" and a non-empty label.
    EXPECT_EQ(p["outcome"], "left out");
    EXPECT_FALSE(p["label"].get<std::string>().empty());
  }
  // The second --port comes out as the second entry, so ports keep the order they were given.
  EXPECT_EQ(r["ports"][1]["device"], dev2);
}

}  // namespace
}  // namespace zefra::test
