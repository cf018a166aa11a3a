/*
 * Inflates on demand: Read pulls blocks from the source into the input buffer and lets zlib write
 * straight into the caller's memory. Seek is built on Read, since going forward means inflating
 * and throwing away, while going back to the start resets zlib. Between calls sourcePosition_
 * remembers where the source has to stand, and ended_ keeps Read from going past the end of the
 * compressed stream.
 */
#include "skin/core/acZLibEx.h"

#include <algorithm>

namespace skin {

namespace {
[[noreturn]] void InvalidOperation() {
    throw EZDecompressionError(Z_STREAM_ERROR, "Invalid ZStream operation!");
}
} // namespace

EZLibError::EZLibError(int32_t Code) : Exception(zError(Code)), errorCode_(Code) {}

TCustomZStream::TCustomZStream(vcl::TStream& Source)
    : source_(Source), sourcePosition_(Source.Position()), input_(new uint8_t[InputBufferSize]) {
    // An empty input buffer makes the first Read fetch a block.
    zstream_.next_in = input_.get();
    zstream_.avail_in = 0;
}

TCustomZStream::~TCustomZStream() = default;

void TCustomZStream::DoProgress() {
    if (OnProgress)
        OnProgress(this);
}

TZDecompressionStream::TZDecompressionStream(vcl::TStream& Source) : TCustomZStream(Source) {
    Check(inflateInit(&zstream_));
}

TZDecompressionStream::~TZDecompressionStream() {
    inflateEnd(&zstream_);
}

// Z_OK, Z_STREAM_END and Z_NEED_DICT are not negative and pass, so Read has to look for the last
// one itself.
void TZDecompressionStream::Check(int Result) const {
    if (Result < 0)
        throw EZDecompressionError(Result);
}

int32_t TZDecompressionStream::Read(void* Buffer, int32_t Count) {
    if (Count <= 0)
        return 0;
    zstream_.next_out = static_cast<Bytef*>(Buffer);
    zstream_.avail_out = uInt(Count);
    // Someone else may have moved the shared source since the last call.
    if (source_.Position() != sourcePosition_)
        source_.SetPosition(sourcePosition_);
    while (zstream_.avail_out > 0 && !ended_) {
        if (zstream_.avail_in == 0) {
            int32_t got = source_.Read(input_.get(), InputBufferSize);
            // A source that runs dry raises nothing; the caller gets a short count and StreamEnded
            // stays false.
            if (got <= 0)
                break;
            zstream_.next_in = input_.get();
            zstream_.avail_in = uInt(got);
            sourcePosition_ = source_.Position();
            DoProgress();
        }
        int result = inflate(&zstream_, Z_NO_FLUSH);
        // A stream asking for a preset dictionary can never go on: without this it would loop forever.
        if (result == Z_NEED_DICT)
            throw EZDecompressionError(Z_NEED_DICT);
        Check(result);
        ended_ = result == Z_STREAM_END;
    }
    if (ended_ && zstream_.avail_in > 0) {
        // Give the bytes after the compressed stream back to the source.
        source_.Seek(-int64_t(zstream_.avail_in), vcl::soFromCurrent);
        // Emptied so that the next Read does not give the same bytes back again.
        zstream_.avail_in = 0;
        sourcePosition_ = source_.Position();
    }
    return Count - int32_t(zstream_.avail_out);
}

int32_t TZDecompressionStream::Write(const void*, int32_t) {
    InvalidOperation();
}

void TZDecompressionStream::Discard(int64_t Count) {
    constexpr int32_t Block = 8192;
    uint8_t buffer[Block];
    // A short block means there is nothing more to inflate, so a seek past the end stops quietly
    // at the end.
    for (; Count >= Block; Count -= Block)
        if (Read(buffer, Block) < Block)
            return;
    if (Count > 0)
        Read(buffer, int32_t(Count));
}

int64_t TZDecompressionStream::Seek(int64_t Offset, int Origin) {
    const int64_t done = int64_t(zstream_.total_out);
    if (Offset == 0 && Origin == vcl::soFromBeginning) {
        Check(inflateReset(&zstream_));
        zstream_.next_in = input_.get();
        zstream_.avail_in = 0;
        // Without this Read would keep answering 0 after a rewind.
        ended_ = false;
        source_.SetPosition(0);
        sourcePosition_ = 0;
    } else if (Origin == vcl::soFromCurrent && Offset >= 0) {
        Discard(Offset);
    } else if (Origin == vcl::soFromBeginning && Offset >= done) {
        // With 5000 bytes inflated, a seek to 12000 discards 7000.
        Discard(Offset - done);
    } else if (Origin == vcl::soFromEnd && Offset == 0) {
        uint8_t buffer[8192];
        // Inflates all that is left, so that total_out becomes the full size.
        while (Read(buffer, sizeof buffer) != 0) {
        }
    } else {
        InvalidOperation();
    }
    return int64_t(zstream_.total_out);
}

} // namespace skin
