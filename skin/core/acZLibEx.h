// A read-only stream that inflates a zlib stream read from another stream, and the errors of zlib.
//
// The source is read in 64 KiB blocks. When the compressed stream ends, the input read past its end is
// given back, so the source then stands right after the compressed stream and the next one can follow.
#pragma once

#include <cstdint>
#include <memory>
#include <zlib.h>

#include "platform/rtl/Classes.h"

namespace skin {

// A zlib failure: the message is zlib's own text for the code.
class EZLibError : public vcl::Exception {
public:
    explicit EZLibError(int32_t Code);
    EZLibError(int32_t Code, vcl::AnsiString Message) : Exception(std::move(Message)), errorCode_(Code) {}
    int32_t ErrorCode() const { return errorCode_; }

private:
    int32_t errorCode_;
};

class EZDecompressionError : public EZLibError {
public:
    using EZLibError::EZLibError;
};

class TCustomZStream : public vcl::TStream {
public:
    static constexpr int32_t InputBufferSize = 65536;

    ~TCustomZStream() override;
    TCustomZStream(const TCustomZStream&) = delete;
    TCustomZStream& operator=(const TCustomZStream&) = delete;

    // Fired after each refill of the input buffer.
    vcl::TNotifyEvent OnProgress;

protected:
    explicit TCustomZStream(vcl::TStream& Source);
    virtual void DoProgress();

    vcl::TStream& source_;
    int64_t sourcePosition_;
    z_stream zstream_{};
    std::unique_ptr<uint8_t[]> input_;
};

class TZDecompressionStream : public TCustomZStream {
public:
    // Inflates from the source's current position; raises EZDecompressionError when zlib cannot start.
    explicit TZDecompressionStream(vcl::TStream& Source);
    ~TZDecompressionStream() override;

    // Fewer bytes than asked only when the source ran dry or the compressed stream ended.
    int32_t Read(void* Buffer, int32_t Count) override;
    // Raises EZDecompressionError "Invalid ZStream operation!".
    int32_t Write(const void* Buffer, int32_t Count) override;
    // Forward only (or back to 0 from the beginning); answers the number of bytes inflated so far.
    int64_t Seek(int64_t Offset, int Origin) override;
    // Whether the compressed stream has ended with its checksum verified.
    bool StreamEnded() const { return ended_; }

private:
    void Check(int Result) const;
    void Discard(int64_t Count);
    bool ended_ = false;
};

} // namespace skin
