// Writes the English module's translation source from the message table:
// ts_writer OUTPUT.ts. Every message is filed under its Polish text with its
// number as the disambiguation; a message without English keeps its Polish
// text, as the module carries every text of the program.
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct TEntry {
  int id;
  const char* polish;
  const char* english;
};

#define NODRA_MSG(id, pl, en) {id, pl, en},
#define NODRA_MSG_PL(id, pl) {id, pl, nullptr},
constexpr TEntry kTable[] = {
#include "resources/messages.inc"
};
#undef NODRA_MSG
#undef NODRA_MSG_PL

std::string Xml(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (c < 0x20) {
          out += "&#" + std::to_string(c) + ";";  // keeps CR and LF exactly
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ts_writer OUTPUT.ts\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
         "<TS version=\"2.1\" language=\"en_GB\" sourcelanguage=\"pl_PL\">\n<context>\n<name>Nodra</name>\n";
  for (const TEntry& e : kTable) {
    out << "<message>\n<source>" << Xml(e.polish) << "</source>\n<comment>" << e.id << "</comment>\n<translation>"
        << Xml(e.english ? e.english : e.polish) << "</translation>\n</message>\n";
  }
  out << "</context>\n</TS>\n";
  return out ? 0 : 1;
}
