// Fuzz target: mkhelp on random Markdown.  Input: a flags byte (bit 0:
// --index; bit 1: the marks [ and ] instead of < and >), then up to three
// documents separated by 00h bytes, converted as README.md, docs/a.md and
// docs/b.md (so that links between them resolve).  What comes out must be a
// help set of unique 8.3 names with START.TXT and HELP.TXT, no file of 4000
// bytes, and one in which helpcheck (given the same marks) finds nothing to
// report but the documents no link reaches, which mkhelp reported first.
#include "tests/fuzz/fuzz.h"
#include "tools/helpcheck/helpcheck.h"
#include "tools/mkhelp/mkhelp.h"
#include <cstdio>
#include <set>
#include <string>

using fuzz::check;

int fuzz_mkhelp(const uint8_t *data, size_t size) {
    fuzz::claim_root("mkhelp");
    fuzz::clear_root();
    mkhelp_options options;
    if (size > 0) {
        options.index = data[0] & 1;
        if (data[0] & 2) options.open = '[', options.close = ']';
        data++, size--;
    }
    static const char *const names[] = {"README.md", "docs/a.md", "docs/b.md"};
    std::vector<mkhelp_input> inputs;
    const std::string all((const char *)data, size);
    for (size_t at = 0; inputs.size() < 3;) {
        size_t end = all.find('\0', at);
        inputs.push_back({names[inputs.size()], all.substr(at, end == std::string::npos ? std::string::npos : end - at)});
        if (end == std::string::npos) break;
        at = end + 1;
    }
    mkhelp_result r = mkhelp_convert(inputs, options);
    check(!r.files.empty() && r.files[0].name == "START.TXT", "START.TXT is not the first file");
    std::set<std::string> seen;
    for (const mkhelp_file &f : r.files) {
        check(seen.insert(f.name).second, "two files of one name");
        size_t dot = f.name.find('.');
        check(dot != std::string::npos && dot >= 1 && dot <= 8 && f.name.substr(dot) == ".TXT",
              "a name that is not 8.3");
        check(f.bytes.size() != 4000, "a text of 4000 bytes, shown as a screen image");
        size_t end = f.bytes.size() - (sizeof MKHELP_MARK - 1);
        check(f.bytes.size() >= sizeof MKHELP_MARK - 1 && f.bytes.substr(end) == MKHELP_MARK,
              "a file without mkhelp's mark at its end");
        for (char c : f.bytes.substr(0, end)) check((uint8_t)c >= 0x20 || c == '\r' || c == '\n' || c == 0x14 || c == 0x15,
                                     "a control character in the text");
    }
    check(seen.count("HELP.TXT") == 1, "no HELP.TXT");
    for (const mkhelp_file &f : r.files) fuzz::write_file(f.name, f.bytes);
    helpcheck_result c = check_help_set(fuzz::root(), options.open, options.close);
    for (const std::string &rep : c.reports) fprintf(stderr, "helpcheck: %s\n", rep.c_str());
    // Nothing but documents no link reaches, and only when mkhelp said so too.
    bool unreached = false;
    for (const std::string &rep : r.reports) unreached |= rep.find(": no link from START.TXT leads") != std::string::npos;
    for (const std::string &rep : c.reports)
        check(unreached && rep.find(": warning: no link leads here from START.TXT") != std::string::npos,
              "helpcheck reports on the converted help set");
    return 0;
}

#ifdef POPHELP_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzz_mkhelp(data, size); }
#endif
