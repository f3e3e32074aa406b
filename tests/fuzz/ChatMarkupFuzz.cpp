// libFuzzer target for the chat markup parser: any bytes parse without a
// fault, and every segment keeps the limits of its format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/core/ChatMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    for (MarkupOptions options : {MarkupOptions{300, false}, MarkupOptions{3000, true}}) {
        std::size_t total = 0;
        for (const MarkupSegment& s : ParseMarkupLine(line, options)) {
            const MARKUPFORMAT& f = s.format;
            if (f.nHeight > options.sizeCap) std::abort();
            if (f.szFaceName.size() > MARKUPFORMAT::kFaceBytes) std::abort();
            if (f.szLinkTarget.size() > MARKUPFORMAT::kLinkBytes) std::abort();
            if (f.bLink && !options.linksEnabled) std::abort();
            if (s.nFace > 999) std::abort();
            total += s.text.size();
        }
        if (total > size) std::abort();
    }
    return 0;
}
