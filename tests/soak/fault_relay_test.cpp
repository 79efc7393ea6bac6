// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The soak's relay: what it passes on and when, as the soak relies on it (a
// stall that begins inside a message, a cut, a hang-up that brings what was
// sent before it).

#include "fault_relay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace soak {
namespace {

using std::chrono::milliseconds;

int Listener(int& port) {
  const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length), 0);
  EXPECT_EQ(::listen(descriptor, 1), 0);
  ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return descriptor;
}

int Connect(int port) {
  const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  EXPECT_EQ(::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return descriptor;
}

// What arrives on `descriptor` within `limit`: "" with `closed` set at its end.
std::string Receive(int descriptor, milliseconds limit, bool* closed = nullptr) {
  std::string got;
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    pollfd watched{descriptor, POLLIN, 0};
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (::poll(&watched, 1, static_cast<int>(std::max<int64_t>(left, 0))) <= 0) break;
    char buffer[256];
    const ssize_t count = ::recv(descriptor, buffer, sizeof buffer, 0);
    if (count <= 0) {
      if (closed != nullptr) *closed = true;
      break;
    }
    got.append(buffer, static_cast<std::size_t>(count));
  }
  return got;
}

// A caller joined through the relay to a target of the test's.
class FaultRelayTest : public ::testing::Test {
 protected:
  void Join(bool framed) {
    relay_ = std::make_unique<FaultRelay>(framed);
    int port = 0;
    listener_ = Listener(port);
    relay_->SetTarget("127.0.0.1:" + std::to_string(port));
    caller_ = Connect(relay_->port());
    target_ = ::accept(listener_, nullptr, nullptr);
    ASSERT_TRUE(relay_->WaitSession(0, std::chrono::seconds(2)));
  }
  void TearDown() override {
    relay_.reset();
    for (const int descriptor : {caller_, target_, listener_}) {
      if (descriptor >= 0) ::close(descriptor);
    }
  }
  void Send(int descriptor, const std::string& bytes) {
    ASSERT_EQ(::send(descriptor, bytes.data(), bytes.size(), 0),
              static_cast<ssize_t>(bytes.size()));
  }

  std::unique_ptr<FaultRelay> relay_;
  int listener_ = -1, caller_ = -1, target_ = -1;
};

TEST_F(FaultRelayTest, BytesCrossBothWaysAndAreKeptAsDelivered) {
  Join(false);
  Send(caller_,
       "\x80"
       "Eajah ");
  Send(target_, "\x81");
  EXPECT_EQ(Receive(target_, milliseconds(200)),
            "\x80"
            "Eajah ");
  EXPECT_EQ(Receive(caller_, milliseconds(200)), "\x81");
  EXPECT_TRUE(relay_->WaitDelivered(Direction::kToTarget, "Eajah", milliseconds(100)));
  EXPECT_EQ(relay_->Delivered(Direction::kToCaller), "\x81");
}

// The stall begins inside the message: three bytes pass, the rest waits.
TEST_F(FaultRelayTest, AStallHoldsTheRestOfAMessageForItsLength) {
  Join(false);
  relay_->Stall(Direction::kToTarget, 3, milliseconds(400));
  const auto start = Clock::now();
  Send(caller_,
       "\x80"
       "Eajah ");
  EXPECT_EQ(Receive(target_, milliseconds(250)),
            "\x80"
            "Ea");
  EXPECT_EQ(Receive(target_, milliseconds(600)), "jah ");
  EXPECT_GE(Clock::now() - start, milliseconds(400));
  EXPECT_EQ(relay_->counts().stalls, 1);
  Send(caller_, "\x81");  // once is all
  EXPECT_EQ(Receive(target_, milliseconds(200)), "\x81");
}

TEST_F(FaultRelayTest, ADelayHoldsEveryByte) {
  Join(false);
  relay_->SetDelay(milliseconds(300));
  Send(caller_, "x");
  EXPECT_EQ(Receive(target_, milliseconds(150)), "");
  EXPECT_EQ(Receive(target_, milliseconds(400)), "x");
}

TEST_F(FaultRelayTest, ACutClosesBothEnds) {
  Join(false);
  relay_->Cut();
  bool callerClosed = false, targetClosed = false;
  Receive(caller_, milliseconds(500), &callerClosed);
  Receive(target_, milliseconds(500), &targetClosed);
  EXPECT_TRUE(callerClosed);
  EXPECT_TRUE(targetClosed);
  EXPECT_EQ(relay_->counts().cuts, 1);
  EXPECT_FALSE(relay_->Connected());
}

// A hang-up reaches the far end after what was sent before it, also through a stall.
TEST_F(FaultRelayTest, AHangUpComesAfterWhatWasSentBeforeIt) {
  Join(false);
  relay_->Stall(Direction::kToTarget, 0, milliseconds(300));
  Send(caller_, "\x84");
  ::close(caller_);
  caller_ = -1;
  bool closed = false;
  EXPECT_EQ(Receive(target_, milliseconds(1000), &closed), "\x84");
  EXPECT_TRUE(closed);
}

// DOSBox's framing: FFh FFh is the data byte FFh, FFh and another byte the line state.
TEST_F(FaultRelayTest, FramedDataIsKeptWithoutTheFraming) {
  Join(true);
  Send(caller_,
       "\xFF\x03"
       "a\xFF\xFF"
       "b");
  EXPECT_EQ(Receive(target_, milliseconds(200)),
            "\xFF\x03"
            "a\xFF\xFF"
            "b");
  EXPECT_EQ(relay_->Delivered(Direction::kToTarget),
            "a\xFF"
            "b");
}

}  // namespace
}  // namespace soak
