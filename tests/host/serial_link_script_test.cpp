// The headless script lines for a port whose device talks to the outside:
// a small terminal program on COM1's modem, the far end played by the test
// over loopback TCP.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <thread>

#include "host/headless/headless_run.h"
#include "pc/pc.h"
#include "pc/serial/uart.h"

namespace headless {
namespace {

namespace fs = std::filesystem;

// Runs a small terminal program headless with a modem on COM1 and checks the script lines that
// wait for, and record, what passes through the port. In the first two tests the run has its own
// thread and the test is the caller: the script writes the modem's address to a file, the test
// waits for that file and connects, and from then on each side waits for what the other sends. The
// last test has no caller and runs on the test's own thread.
constexpr uint16_t kCom1 = 0x3F8;

// A terminal: keys go to COM1, what COM1 delivers is printed; Esc ends it.
// It polls the keyboard and the receive buffer without ever reading the clock.
int Terminal() {
  pc::Screen(12);
  // DTR tells the modem that a terminal is ready. On a PC, OUT2 lets the UART's interrupt through
  // to the interrupt controller, so the received-data interrupt enabled next needs it.
  pc::Out(kCom1 + pc::kUartModemControl, pc::kMcrDtr | pc::kMcrRts | pc::kMcrOut2);
  pc::Out(kCom1 + pc::kUartInterruptEnable, pc::kIerReceivedData);
  for (;;) {
    const std::string key = pc::InKey();
    if (key == "\x1B") return 5;
    // Only one-byte keys are sent. An empty string or a longer key name sends nothing.
    if (key.size() == 1) pc::Out(kCom1, static_cast<uint8_t>(key[0]));
    // The count is checked before each take, so the dereference below has a byte to read.
    while (pc::SerialBufferedCount(kCom1) > 0) {
      const char byte = static_cast<char>(*pc::SerialTakeBuffered(kCom1));
      // Carriage returns and line feeds are not printed, so replies and received text run on along
      // the screen.
      if (byte >= 32) pc::Print(std::string(1, byte), false);
    }
  }
}

class SerialLinkScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("serial_link_script_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    options_.workFolder = folder_;
    options_.programFolder = folder_;
    options_.standardOutput = &out_;
    // Port 0 lets the system pick a free port, so runs side by side do not collide. The port
    // picked is learnt from the script's address line.
    options_.settings.com[0] = pc::ParseSerialSetting(1, "modem:listen=127.0.0.1:0");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The script is copied into the task, but options_ and out_ are shared with it, so a test must
  // leave them alone until the run ends. The future's destructor waits for the run, so TearDown
  // cannot remove the folder under it even when an assertion returns early.
  std::future<RunResult> Start(const std::string& script) {
    return std::async(std::launch::async,
                      [this, script] { return RunHeadless(script, options_, Terminal); });
  }

  // The contents of `name` once it has been written (within 10 s).
  std::string AwaitFile(const std::string& name) {
    for (int i = 0; i < 1000; ++i) {
      std::ifstream file(folder_ / name, std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      // The line end at the back marks the file as complete; a file caught half written is read
      // again.
      if (!text.str().empty() && text.str().back() == '\n') return text.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  fs::path folder_;
  RunOptions options_;
  std::ostringstream out_;
};

int Connect(const std::string& address) {
  const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))));
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(descriptor, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) return -1;
  return descriptor;
}

std::string ReadUntil(int descriptor, const std::string& text) {
  std::string got;
  // The whole text so far is searched, so a match split over two reads is found. On a close, an
  // error or 10 seconds without data, the caller gets what has come until then.
  while (got.find(text) == std::string::npos) {
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    char chunk[256];
    const ssize_t n = recv(descriptor, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

TEST_F(SerialLinkScriptTest, AScriptAnswersACallAndTalksToTheFarEnd) {
  // ATS0=1 makes the modem answer at the first ring. The script awaits its OK before it gives out
  // the address, so no call comes too early. The doubled backslash leaves \x0d for the script to
  // read as a carriage return.
  std::future<RunResult> run = Start(
      "type ATS0=1\n"
      "key Enter\n"
      "serial COM1 await OK\n"
      "serial COM1 address address.txt\n"
      "serial COM1 await CONNECT\n"
      "serial COM1 await-carrier on\n"
      "serial COM1 await hello\\x0d\n"
      "text screen.txt\n"
      "type bye\n"
      "serial COM1 await-carrier off\n"
      "serial COM1 sent sent.bin\n"
      "serial COM1 received received.bin\n"
      "key Esc\n");
  const std::string address = AwaitFile("address.txt");
  ASSERT_TRUE(address.starts_with("127.0.0.1:")) << address;
  const int peer = Connect(address);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(send(peer, "hello\r", 6, MSG_NOSIGNAL), 6);
  // The caller sees only "bye": the AT command went to the modem, not over the line.
  EXPECT_EQ(ReadUntil(peer, "bye"), "bye");
  // Hanging up is what the script's "await-carrier off" waits for, so it has to come before
  // run.get().
  close(peer);
  const RunResult result = run.get();
  EXPECT_EQ(result.status, 5) << result.errorOutput;
  std::ifstream screen(folder_ / "screen.txt");
  std::stringstream text;
  text << screen.rdbuf();
  EXPECT_NE(text.str().find("hello"), std::string::npos) << text.str();
  std::ifstream sent(folder_ / "sent.bin", std::ios::binary);
  std::stringstream sentText;
  sentText << sent.rdbuf();
  // The log of sent bytes holds command and conversation alike, with Enter as a carriage return.
  EXPECT_EQ(sentText.str(), "ATS0=1\rbye");
  std::ifstream received(folder_ / "received.bin", std::ios::binary);
  std::stringstream receivedText;
  receivedText << received.rdbuf();
  EXPECT_NE(receivedText.str().find("OK"), std::string::npos);
  EXPECT_NE(receivedText.str().find("hello\r"), std::string::npos);
  EXPECT_NE(receivedText.str().find("NO CARRIER"), std::string::npos) << receivedText.str();
}

// Awaits read on from where the last one matched, and find a text that
// comes in pieces between two of their looks at the log.
TEST_F(SerialLinkScriptTest, AwaitsFindTextsThatComeInPiecesOneAfterTheOther) {
  std::future<RunResult> run = Start(
      "type ATS0=1\n"
      "key Enter\n"
      "serial COM1 await OK\n"
      "serial COM1 address address.txt\n"
      "serial COM1 await-carrier on\n"
      "serial COM1 await first\n"
      "serial COM1 await first\n"
      "serial COM1 await first\n"
      "serial COM1 address second.txt\n"
      "serial COM1 await first\n"
      "serial COM1 address third.txt\n"
      "key Esc\n");
  const std::string address = AwaitFile("address.txt");
  ASSERT_TRUE(address.starts_with("127.0.0.1:")) << address;
  const int peer = Connect(address);
  ASSERT_GE(peer, 0);
  // Joined, the pieces read "..first..first.first.fir": three whole matches and the start of a
  // fourth. The pauses let them arrive apart.
  for (const std::string piece : {"..fi", "rst..f", "i", "rst.first", ".fir"}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(send(peer, piece.data(), piece.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(piece.size()));
  }
  // The address files serve as markers here: each appears only once the awaits before it are met.
  EXPECT_EQ(AwaitFile("second.txt"), address) << "three awaits met by three texts";
  EXPECT_FALSE(fs::exists(folder_ / "third.txt")) << "a fourth await met by the third text";
  // These two letters complete the ".fir" already received, so the fourth await matches across the
  // gap.
  ASSERT_EQ(send(peer, "st", 2, MSG_NOSIGNAL), 2);
  EXPECT_EQ(AwaitFile("third.txt"), address);
  close(peer);
  const RunResult result = run.get();
  EXPECT_EQ(result.status, 5) << result.errorOutput;
}

TEST_F(SerialLinkScriptTest, AnAwaitThatIsNotMetStopsTheRunSayingWhatArrived) {
  const RunResult result =
      RunHeadless("type AT\nkey Enter\nserial COM1 await NEVER\nkey Esc\n", options_, Terminal);
  // A status of 5 would mean that the script had gone on to its Esc line.
  EXPECT_EQ(result.status, kFailureStatus);
  EXPECT_NE(result.errorOutput.find("script line 3"), std::string::npos) << result.errorOutput;
  EXPECT_NE(result.errorOutput.find("NEVER"), std::string::npos) << result.errorOutput;
  // The message spells the control bytes out, so this looks for the characters \x0D\x0A, not for a
  // real line end.
  EXPECT_NE(result.errorOutput.find("OK\\x0D\\x0A"), std::string::npos) << result.errorOutput;
}

}  // namespace
}  // namespace headless
