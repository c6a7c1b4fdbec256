// The diagnostic log keeps every line byte for byte, timestamped, in its file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace bp {
namespace {

namespace fs = std::filesystem;

// "2024-05-01 12:34:56.789 ": 'd' stands for any digit.
bool startsWithStamp(const std::string& line) {
  const std::string shape = "dddd-dd-dd dd:dd:dd.ddd ";
  // The length check comes first so the loop can index line at every position of shape. A longer
  // line passes, since only the first 24 characters are compared.
  if (line.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // The cast matters for non-ASCII lines: where char is signed, a UTF-8 byte is negative, and
    // isdigit is undefined for such values.
    const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                    : line[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

std::vector<std::string> fileLines(const fs::path& p) {
  // Binary mode keeps the bytes as written, so a stray carriage return would show up in the
  // comparison.
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(Log, TurkishLinesReachTheFileAndTheTapVerbatim) {
  // mkdtemp replaces the X's in place, so it needs a writable string, and tmpl names the real
  // directory afterwards.
  std::string tmpl = (fs::temp_directory_path() / "bp-log-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path file = fs::path(tmpl) / "logs" / "game.log";
  std::vector<std::string> tapped;
  log::setTap([&](std::string_view l) { tapped.emplace_back(l); });

  const std::string early = "sahne yükleniyor";
  const std::string turkish = "ğüşıöçĞÜŞİÖÇ";
  const std::string message = "Bağlantı hatası: sunucu yanıt vermedi";
  log::line(early);  // before the file is known: kept and written once it is
  ASSERT_TRUE(log::open(file, false));
  log::line(turkish);
  log::line(message);
  log::close();
  // The tap holds a reference to the local vector, so it has to go before the test returns.
  log::setTap({});

  EXPECT_EQ(tapped, (std::vector<std::string>{early, turkish, message}));
  const auto lines = fileLines(file);
  ASSERT_EQ(lines.size(), 3u);
  const std::string expected[] = {early, turkish, message};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(startsWithStamp(lines[i])) << lines[i];
    // 24 is the length of the stamp with its trailing space; the rest must equal the message.
    EXPECT_EQ(lines[i].substr(24), expected[i]);
  }
  fs::remove_all(tmpl);
}

}  // namespace
}  // namespace bp
