/*
 * Opens a terminal device of the host and carries bytes and control lines between it and the
 * attached sink. The constructor opens and checks the device on the I/O thread, then gives the
 * descriptor to a Connection, through which later work on it goes. Received bytes and input lines
 * take separate paths: Feed takes bytes out of the Connection, while a repeating question on the
 * I/O thread leaves the line bits in a shared atomic for ShowLines. Both need a sink, so nothing
 * reaches the UART before Attach or after Detach.
 */
#include "pc/serial/host_serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pc/bounded_file.h"
#include "pc/settings.h"

namespace pc {

namespace {

constexpr double kLinePollMs = 250;

struct Speed {
  int bitsPerSecond;
  speed_t code;
};
constexpr Speed kSpeeds[] = {{50, B50},        {75, B75},       {110, B110},     {134, B134},
                             {150, B150},      {200, B200},     {300, B300},     {600, B600},
                             {1200, B1200},    {1800, B1800},   {2400, B2400},   {4800, B4800},
                             {9600, B9600},    {19200, B19200}, {38400, B38400}, {57600, B57600},
                             {115200, B115200}};

// The host speed nearest to what the program set.
speed_t NearestSpeed(int bitsPerSecond) {
  speed_t best = B9600;
  // Below zero means nothing has been compared yet, so the first entry is taken whatever its
  // distance.
  int bestDistance = -1;
  for (const Speed& speed : kSpeeds) {
    const int distance = std::abs(speed.bitsPerSecond - bitsPerSecond);
    // A tie keeps the earlier, slower entry: 122 lies 12 from both 110 and 134 and gives B110.
    if (bestDistance < 0 || distance < bestDistance) {
      best = speed.code;
      bestDistance = distance;
    }
  }
  return best;
}

void MakeRaw(int descriptor, int bitsPerSecond) {
  termios mode{};
  if (tcgetattr(descriptor, &mode) != 0) return;
  cfmakeraw(&mode);
  // CSIZE is a mask over the size bits, so it has to be cleared before CS8 is set.
  mode.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE | CRTSCTS);
  mode.c_cflag |= CS8 | CREAD | CLOCAL;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // Zero keeps the speed the port already has, as when the constructor first opens it.
  if (bitsPerSecond > 0) cfsetspeed(&mode, NearestSpeed(bitsPerSecond));
  tcsetattr(descriptor, TCSANOW, &mode);
}

int ModemBits(int descriptor) {
  int bits = 0;
  return ioctl(descriptor, TIOCMGET, &bits) == 0 ? bits : -1;
}

}  // namespace

HostSerialPort::HostSerialPort(const DeviceContext& context, const SerialSetting& setting)
    : context_(context), setting_(setting) {
  int descriptor = -1;
  int error = 0;
  bool notADevice = false;
  context_.loop.Call([&] {
    descriptor = open(setting_.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // errno belongs to the thread, so it is copied here on the I/O thread for the constructor to
    // report.
    error = errno;
    // A serial port is a character device: a FIFO, a folder or a file named
    // under /dev is refused before anything is read or written.
    struct stat status {};
    if (descriptor >= 0 && (fstat(descriptor, &status) != 0 || !S_ISCHR(status.st_mode))) {
      close(descriptor);
      descriptor = -1;
      error = ENOTTY;
      notADevice = true;
    }
    if (descriptor >= 0) {
      MakeRaw(descriptor, 0);
      // Read before the Connection starts: this first answer decides whether the lines are polled
      // at all.
      lines_->modemBits = ModemBits(descriptor);
    }
  });
  if (descriptor < 0) {
    // Thrown after Call has returned, because an exception leaving a task would end the I/O thread
    // and the process.
    throw SettingsError("cannot open " + QuotedValue(setting_.path) + ": " +
                        (notADevice ? "not a character device" : std::strerror(error)));
  }
  connection_ = Connection::Start(context_.loop, descriptor, false, context_.wake);
  if (lines_->modemBits >= 0) WatchLines();
}

HostSerialPort::~HostSerialPort() {
  // The flag is shared with the polling function, which may still be running while the port goes
  // away.
  lines_->stopped = true;
}

// Asks the port for its input lines now and then, waking the machine when
// they changed.
void HostSerialPort::WatchLines() {
  std::weak_ptr<Connection> weak = connection_;
  auto lines = lines_;
  auto wake = context_.wake;
  IoLoop& loop = context_.loop;
  askLines_ = std::make_shared<std::function<void()>>();
  // The function refers to itself weakly; a strong reference would be a cycle that keeps it alive
  // for good.
  std::weak_ptr<std::function<void()>> again = askLines_;
  *askLines_ = [weak, lines, wake, &loop, again] {
    auto connection = weak.lock();
    if (!connection || lines->stopped || connection->ended()) return;
    connection->WithDescriptor([lines, wake](int descriptor) {
      const int bits = ModemBits(descriptor);
      if (lines->modemBits.exchange(bits) != bits) wake();
    });
    loop.After(kLinePollMs, [again] {
      if (auto next = again.lock()) (*next)();
    });
  };
  loop.Post([again] {
    if (auto first = again.lock()) (*first)();
  });
}

void HostSerialPort::Attach(SerialSink& sink) {
  sink_ = &sink;
  // Forgetting the last report makes ShowLines tell the new sink the lines even if they have not
  // changed.
  shown_.reset();
  ShowLines();
}

void HostSerialPort::Detach() {
  sink_ = nullptr;
}

void HostSerialPort::TransmitByte(uint8_t byte) {
  connection_->Send(std::string(1, static_cast<char>(byte)));
}

void HostSerialPort::ControlLinesChanged(bool dtr, bool rts) {
  connection_->WithDescriptor([dtr, rts](int descriptor) {
    // A pty has no control lines: its refusal is no fault.
    int dtrBit = TIOCM_DTR;
    int rtsBit = TIOCM_RTS;
    ioctl(descriptor, dtr ? TIOCMBIS : TIOCMBIC, &dtrBit);
    ioctl(descriptor, rts ? TIOCMBIS : TIOCMBIC, &rtsBit);
  });
}

void HostSerialPort::LineSettingsChanged(const LineSettings& settings) {
  const int bitsPerSecond = settings.bitsPerSecond;
  connection_->WithDescriptor(
      [bitsPerSecond](int descriptor) { MakeRaw(descriptor, bitsPerSecond); });
}

void HostSerialPort::Pump(double) {
  Feed();
  ShowLines();
}

void HostSerialPort::Feed() {
  if (sink_ == nullptr) return;
  for (;;) {
    // Asked again each round, since a delivery uses up room; what does not fit stays in the
    // Connection.
    const std::size_t room = sink_->ReceiveRoom();
    if (room == 0) return;
    std::string bytes = connection_->TakeReceived(room);
    if (bytes.empty()) return;
    DeliverWhileRoom(*sink_, bytes);  // all of them: there was room
  }
}

void HostSerialPort::ShowLines() {
  if (sink_ == nullptr) return;
  // Read once, so that the lines shown together come from one answer. With -1 on an open pty, CTS
  // and DSR are on, RI is off, and DCD is on for kAuto but off for kLine.
  const int bits = lines_->modemBits;
  const bool reported = bits >= 0;
  const bool open = !connection_->ended();
  ModemStatusLines lines;
  lines.cts = open && (!reported || (bits & TIOCM_CTS) != 0);
  lines.dsr = open && (!reported || (bits & TIOCM_DSR) != 0);
  lines.ri = open && reported && (bits & TIOCM_RI) != 0;
  switch (setting_.carrier) {
    case CarrierSource::kAuto:
      lines.dcd = open && (!reported || (bits & TIOCM_CAR) != 0);
      break;
    case CarrierSource::kLine:
      lines.dcd = open && reported && (bits & TIOCM_CAR) != 0;
      break;
    case CarrierSource::kOn:
      lines.dcd = true;
      break;
  }
  if (shown_ == lines) return;
  shown_ = lines;
  sink_->SetModemStatus(lines);
}

}  // namespace pc
