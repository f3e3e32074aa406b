// varnel-allowed-list: writes the platform's list of the sites the HTML panes
// may show (Share/advert/domain.dat), for a lobby stand-in or a test.
//
//   varnel-allowed-list <keys.ini> <output file> <host>...
//
// The whitelist key comes from keys.ini, read exactly as the client reads it
// (the same checks of the file's owner and mode); each host becomes one
// record of the client's own format. Exit code 0 on success, 1 on a failure
// (with a message on standard error), 2 on a wrong command line.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "client/core/AllowedList.h"
#include "platform/KeyFile.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <keys.ini> <output file> <host>...\n", argv[0]);
        return 2;
    }
    const platform::KeyFileResult keys = platform::ReadKeyFile(argv[1]);
    if (!keys.ok) {
        std::fprintf(stderr, "%s\n", keys.error.c_str());
        return 1;
    }
    std::vector<std::uint8_t> file;
    for (int i = 3; i < argc; ++i) {
        const std::string host = argv[i];
        if (host.empty() || host.size() >= kAllowedRecordSize) {
            std::fprintf(stderr, "the host '%s' does not fit a record of %zu bytes\n", argv[i], kAllowedRecordSize);
            return 1;
        }
        const auto record = EncodeAllowedRecord(host, keys.keys.whitelist);
        if (record.size() != kAllowedRecordSize) {
            std::fprintf(stderr, "cannot encipher the host '%s'\n", argv[i]);
            return 1;
        }
        file.insert(file.end(), record.begin(), record.end());
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
