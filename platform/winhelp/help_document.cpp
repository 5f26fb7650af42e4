// The help file's bytes (docs/help-files.md): a header with a signature, a version and the whole
// file's length; the title; the topics with their blocks and runs; and a CRC-32 of everything
// before it, so that a file changed on its way is told from one that was written so.
#include "winhelp/help_document.h"

#include <array>
#include <set>

namespace win16::winhelp {
namespace {

// Writes a document to bytes and reads it back, with both directions held to the same rules by
// Consistent. Writer appends the fields low byte first, and Reader takes them in the same order,
// so a change to one loop needs its match in the other. The length is patched in once the body is
// complete, and the checksum follows last because it covers the length too. ReadHelpFile tests the
// signature, version and length, then parses the body, and gives out a document only after the
// checksum agrees.
constexpr std::array<uint8_t, 8> kSignature = {'W', '1', '6', 'H', 'E', 'L', 'P', 0x1A};
constexpr uint16_t kVersion = 1;
// Signature 8, version 2, topic count 2 and length 4: 16 bytes, after which the title begins.
constexpr size_t kHeaderSize = kSignature.size() + 2 + 2 + 4;

// The usual reflected CRC-32, a byte at a time through a table built on the first call. No bytes
// at all give 0, since the start value and the final inversion cancel.
uint32_t Crc32(std::span<const uint8_t> bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

class Writer {
  public:
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    // The length is cut to 16 bits without a check, so callers test the text with Fits first.
    void Text(const std::string& text) {
        U16(static_cast<uint16_t>(text.size()));
        out_.insert(out_.end(), text.begin(), text.end());
    }
    // Overwrites four bytes already written, in the order U32 uses. The place must exist, as
    // nothing is appended.
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::vector<uint8_t>& bytes() { return out_; }

  private:
    std::vector<uint8_t> out_;
};

// Reads forward through bytes from outside; a read past the end fails and every later one too.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    size_t left() const { return bytes_.size() - at_; }
    // A failed read answers 0, which can also be a real value, so ok() tells the two apart.
    uint8_t U8() { return Take(1) ? bytes_[at_ - 1] : 0; }
    uint16_t U16() {
        if (!Take(2)) return 0;
        return static_cast<uint16_t>(bytes_[at_ - 2] | (bytes_[at_ - 1] << 8));
    }
    uint32_t U32() {
        // Two statements, because the order in which the operands of one expression are evaluated
        // is not fixed.
        uint32_t low = U16();
        uint32_t high = U16();
        return low | (high << 16);
    }
    std::string Text() {
        uint16_t length = U16();
        // When the length itself could not be read it is 0, and Take still refuses because the
        // failure is remembered.
        if (!Take(length)) return {};
        return std::string(reinterpret_cast<const char*>(bytes_.data() + at_ - length), length);
    }

  private:
    // The one place that moves the position. It compares with what is left instead of adding to
    // at_, so the sum cannot overflow, and a failed read leaves the position where it was.
    bool Take(size_t n) {
        if (!ok_ || n > left()) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

bool Fits(const std::string& text) {
    return text.size() <= kMaxTextLength;
}

// What both sides demand of a document: topics, unique context numbers, jumps that land.
bool Consistent(const HelpDocument& document) {
    if (document.topics.empty() || document.topics.size() > kMaxItems) return false;
    std::set<uint32_t> contexts;
    for (const Topic& topic : document.topics)
        if (!contexts.insert(topic.context).second) return false;
    // A second pass, because a jump may lead to a topic that comes later in the list.
    for (const Topic& topic : document.topics)
        for (const Block& block : topic.blocks)
            for (const Run& run : block.runs)
                if (run.style == RunStyle::Jump && !contexts.contains(run.target)) return false;
    return true;
}

} // namespace

const Topic* HelpDocument::FindContext(uint32_t context) const {
    for (const Topic& topic : topics)
        if (topic.context == context) return &topic;
    return nullptr;
}

std::optional<std::vector<uint8_t>> WriteHelpFile(const HelpDocument& document) {
    // Settles the topic count before it is cast to 16 bits below. The other counts and texts are
    // tested in the loops just before they are written.
    if (!Consistent(document) || !Fits(document.title)) return std::nullopt;
    Writer w;
    for (uint8_t b : kSignature) w.U8(b);
    w.U16(kVersion);
    w.U16(static_cast<uint16_t>(document.topics.size()));
    w.U32(0); // the length, once known
    w.Text(document.title);
    for (const Topic& topic : document.topics) {
        if (!Fits(topic.title) || topic.blocks.size() > kMaxItems) return std::nullopt;
        w.U32(topic.context);
        w.Text(topic.title);
        w.U16(static_cast<uint16_t>(topic.blocks.size()));
        for (const Block& block : topic.blocks) {
            if (block.runs.size() > kMaxItems) return std::nullopt;
            w.U8(static_cast<uint8_t>(block.kind));
            w.U16(static_cast<uint16_t>(block.runs.size()));
            for (const Run& run : block.runs) {
                if (!Fits(run.text)) return std::nullopt;
                w.U8(static_cast<uint8_t>(run.style));
                // The target is stored for jumps alone. The reader has to know the style before it
                // can tell whether four more bytes follow.
                if (run.style == RunStyle::Jump) w.U32(run.target);
                w.Text(run.text);
            }
        }
    }
    std::vector<uint8_t>& bytes = w.bytes();
    // The field lies at offset 12, after signature, version and count. The 4 added are the
    // checksum still to come: 96 bytes so far are recorded as 100.
    w.PatchU32(kSignature.size() + 4, static_cast<uint32_t>(bytes.size() + 4));
    // Taken after the patch, or the checksum would cover a length of 0 and never match.
    w.U32(Crc32(bytes));
    return std::move(bytes);
}

ReadResult ReadHelpFile(std::span<const uint8_t> bytes) {
    ReadResult result;
    // The size is tested first, since std::equal would read past the end of a shorter input.
    if (bytes.size() < kSignature.size() ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
        result.error = ReadError::NotHelpFile;
        return result;
    }
    // From here on a bare return means damaged. The document stays unset on every such path.
    result.error = ReadError::Damaged;
    // With fewer than 20 bytes the subtraction for the body below would wrap around.
    if (bytes.size() < kHeaderSize + 4) return result;
    Reader r(bytes.subspan(kSignature.size()));
    uint16_t version = r.U16();
    uint16_t topicCount = r.U16();
    uint32_t length = r.U32();
    // A later version of the form is not one this reader knows how to show.
    if (version != kVersion) {
        result.error = ReadError::NotHelpFile;
        return result;
    }
    if (length != bytes.size()) return result;
    // Without the header and the checksum, so that a text with a wrong length cannot run into the
    // trailer.
    Reader body(bytes.subspan(kHeaderSize, bytes.size() - kHeaderSize - 4));

    HelpDocument document;
    document.title = body.Text();
    // Each loop also stops at the first failed read, so a large count in a short file does not
    // fill the document with empty entries.
    for (uint16_t t = 0; t < topicCount && body.ok(); ++t) {
        Topic topic;
        topic.context = body.U32();
        topic.title = body.Text();
        uint16_t blockCount = body.U16();
        for (uint16_t b = 0; b < blockCount && body.ok(); ++b) {
            Block block;
            uint8_t kind = body.U8();
            // Checked before the cast, so that the enum holds a named value. A read past the end
            // gives 0 and is refused here too.
            if (kind < 1 || kind > 3) return result;
            block.kind = static_cast<BlockKind>(kind);
            uint16_t runCount = body.U16();
            for (uint16_t i = 0; i < runCount && body.ok(); ++i) {
                Run run;
                uint8_t style = body.U8();
                if (style > 2) return result;
                run.style = static_cast<RunStyle>(style);
                if (run.style == RunStyle::Jump) run.target = body.U32();
                run.text = body.Text();
                block.runs.push_back(std::move(run));
            }
            topic.blocks.push_back(std::move(block));
        }
        document.topics.push_back(std::move(topic));
    }
    // Bytes left over are refused as well: the counts must account for the whole body.
    if (!body.ok() || body.left() != 0 || !Consistent(document)) return result;

    Reader trailer(bytes.subspan(bytes.size() - 4));
    // Compared after the parsing, which therefore has to cope with changed bytes by itself.
    if (trailer.U32() != Crc32(bytes.first(bytes.size() - 4))) return result;
    result.document = std::move(document);
    result.error = ReadError::None;
    return result;
}

} // namespace win16::winhelp
