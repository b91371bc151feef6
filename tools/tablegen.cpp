// Build tool: writes the three standard resistor tables from the E-series text.
//   vesk-tablegen <e_series.txt> <output folder>
// Each table is a run of 8-byte little-endian doubles, ascending. A value is
// made from its decimal text (figures and a power of ten) by strtod, so it is
// the double nearest that exact decimal, never a product of rounded steps.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The count and figures fields are the rules check_series enforces; figures also sets the exponent
// in write_table.
struct Series {
  const char* name;
  size_t count;
  size_t figures;
  const char* file;
};

constexpr Series kSeries[] = {
    {"E96", 96, 3, "1RESARY.DAT"},
    {"E24", 24, 2, "5RESARY.DAT"},
    {"E12", 12, 2, "10RESARY.DAT"},
};

// Both decades are inclusive. The defaults form an empty range until read_source fills them in.
struct Source {
  int first_decade = 0;
  int last_decade = -1;
  std::map<std::string, std::vector<std::string>> figures;  // series name -> base values
};

// Returning false lets a caller report and give up in one statement.
bool fail(const std::string& message) {
  std::cerr << "vesk-tablegen: " << message << "\n";
  return false;
}

// Works word by word, so a series may spread over several lines: its values belong to the last E
// heading until another appears.
bool read_source(const char* path, Source& source) {
  std::ifstream in(path);
  if (!in) return fail(std::string("cannot read ") + path);
  std::string line;
  std::string current;
  bool have_decades = false;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word == "decades") {
        // Both numbers must stand on the same line as the keyword, because the stream holds just
        // that line.
        if (!(words >> source.first_decade >> source.last_decade)) return fail("decades needs two numbers");
        have_decades = true;
      } else if (word[0] == 'E') {
        current = word;
        // Creates the entry even if no values follow, so check_series reports a wrong count, not a
        // missing series. A repeated heading adds to the same list.
        source.figures[current];
      } else if (word.find_first_not_of("0123456789") == std::string::npos && !current.empty()) {
        source.figures[current].push_back(word);
      } else {
        return fail("unexpected word '" + word + "'");
      }
    }
  }
  if (!have_decades || source.first_decade > source.last_decade) return fail("no decades given");
  return true;
}

bool check_series(const Source& source, const Series& series) {
  const auto found = source.figures.find(series.name);
  if (found == source.figures.end()) return fail(std::string("series ") + series.name + " missing");
  const std::vector<std::string>& values = found->second;
  if (values.size() != series.count) return fail(std::string("series ") + series.name + " has the wrong count");
  for (size_t i = 0; i < values.size(); ++i) {
    // Equal length and no leading zero make the string comparison below agree with numeric order.
    if (values[i].size() != series.figures || values[i][0] == '0') {
      return fail(std::string("series ") + series.name + ": bad value " + values[i]);
    }
    // Equal neighbours fail too, so duplicates are rejected.
    if (i > 0 && values[i] <= values[i - 1]) return fail(std::string("series ") + series.name + " not ascending");
  }
  return true;
}

// Shifting out the low byte first fixes the file's byte order whatever the host's own order.
void put_le_double(std::ofstream& out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char bytes[8];
  for (char& byte : bytes) {
    byte = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  out.write(bytes, sizeof bytes);
}

// Call check_series first: at() throws if the series is absent.
bool write_table(const Source& source, const Series& series, const std::string& folder) {
  const std::string path = folder + "/" + series.file;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return fail("cannot write " + path);
  for (int decade = source.first_decade; decade <= source.last_decade; ++decade) {
    // "470" in the 1 kohm decade (3 figures) is the decimal 470e1.
    const int exponent = decade - static_cast<int>(series.figures) + 1;
    for (const std::string& figures : source.figures.at(series.name)) {
      // With 2 figures in decade 0 the exponent is -1, so "47" becomes "47e-1", or 4.7.
      const std::string text = figures + "e" + std::to_string(exponent);
      put_le_double(out, std::strtod(text.c_str(), nullptr));
    }
  }
  // Closing flushes buffered bytes, so the test below also catches a late write failure.
  out.close();
  if (!out) return fail("cannot write " + path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vesk-tablegen <e_series.txt> <output folder>\n";
    return 2;
  }
  Source source;
  if (!read_source(argv[1], source)) return 1;
  for (const Series& series : kSeries) {
    // Each series is checked just before its own table is written, so a failure leaves earlier
    // tables on disk.
    if (!check_series(source, series) || !write_table(source, series, argv[2])) return 1;
  }
  return 0;
}
