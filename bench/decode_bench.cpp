// The cost of decoding one sender or subject, by the kind of header: plain ASCII (copied, no
// conversion), encoded words in ISO-8859-1 and UTF-8 (converted through the host's iconv into
// the code page), raw 8-bit UTF-8, a character split across two words, and a character set the
// system does not know (its bytes kept). The scanner and the network clients call the decoder
// once for every sender and subject they keep.
#include "mail/decode.h"

#include "kernel/codepage.h"

#include <benchmark/benchmark.h>

namespace {

struct Header {
    const char* name;
    const char* text;
};

const Header Headers[] = {
    {"plain ASCII", "Re: [team] Weekly report for the week of 14 December"},
    {"ISO-8859-1 Q", "=?ISO-8859-1?Q?Caf=E9_at_noon_with_J=F6rg_and_the_team?="},
    {"UTF-8 B", "=?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4gdW5kIE3DvG5jaGVuIQ==?="},
    {"UTF-8 Q mixed", "Re: =?UTF-8?Q?Caf=C3=A9?= und =?ISO-8859-1?Q?M=FCsli?= heute"},
    {"raw UTF-8", "Gr\xC3\xBC\xC3\x9F"
                  "e aus K\xC3\xB6ln und M\xC3\xBCnchen, sch\xC3\xB6n!"},
    {"split character", "=?UTF-8?B?R3LD?= =?UTF-8?B?vGU=?= aus =?UTF-8?B?S8O2bG4=?="},
    {"unknown charset", "=?x-unknown?Q?caf=E9_at_noon_with_the_team?="},
};

void BM_Decode(benchmark::State& state) {
    const Header& header = Headers[state.range(0)];
    win16::kernel::SetAnsiCodePage(static_cast<int>(state.range(1)));
    state.SetLabel(header.name);
    char dest[51];
    for (auto _ : state) {
        DecodeHeaderText(dest, header.text, 50);
        benchmark::DoNotOptimize(dest);
    }
    win16::kernel::SetAnsiCodePage(1252);
}

void Arguments(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < static_cast<int>(std::size(Headers)); ++i) b->Args({i, 1252});
    b->Args({2, 1251});
}

BENCHMARK(BM_Decode)->Apply(Arguments);

} // namespace

BENCHMARK_MAIN();
