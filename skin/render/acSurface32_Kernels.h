// Row kernels of the surface blenders. Each exists three times: a plain scalar loop that states the rule,
// an SSE2 loop and an AVX2 loop that must give the same bytes (the tests compare them on random rows).
// The dispatching name picks AVX2 when the processor has it (checked once, at the first call), else SSE2.
//
// Pixels are the bytes B, G, R, A. The vector loops assume nothing about alignment and that source and
// destination rows do not overlap (the callers fall back to the scalar loop when they may).
#pragma once

#include <cstddef>
#include <cstdint>

namespace skin::kernels {

// Every byte: d = (d x Alpha + s x (255 - Alpha) + 127) shr 8. The scalar loop walks from the last
// byte to the first, the order that a blend of a surface onto itself relies on.
void BlendConstScalar(uint8_t* Dst, const uint8_t* Src, int Bytes, uint8_t Alpha);
void BlendConstSse2(uint8_t* Dst, const uint8_t* Src, int Bytes, uint8_t Alpha);
void BlendConstAvx2(uint8_t* Dst, const uint8_t* Src, int Bytes, uint8_t Alpha);
void BlendConst(uint8_t* Dst, const uint8_t* Src, int Bytes, uint8_t Alpha);

// Every pixel with its own alpha a: B, G, R = ((s - d) x a + d x 256) shr 8; A += a x (255 - A) div 255.
void AlphaOverScalar(uint8_t* Dst, const uint8_t* Src, int Pixels);
void AlphaOverSse2(uint8_t* Dst, const uint8_t* Src, int Pixels);
void AlphaOverAvx2(uint8_t* Dst, const uint8_t* Src, int Pixels);
void AlphaOver(uint8_t* Dst, const uint8_t* Src, int Pixels);

// Every pixel with its own alpha a as weight: B, G, R = d + ((s - d) x a) shr 8; A kept.
void AlphaMixScalar(uint8_t* Dst, const uint8_t* Src, int Pixels);
void AlphaMixSse2(uint8_t* Dst, const uint8_t* Src, int Pixels);
void AlphaMixAvx2(uint8_t* Dst, const uint8_t* Src, int Pixels);
void AlphaMix(uint8_t* Dst, const uint8_t* Src, int Pixels);

// Every pixel, m the opacity pixel's same channel: B, G, R = ((d - s) x m + s x 256) shr 8; A kept.
// KeepKeyPixels leaves the destination where the source's full value is 0x00FF00FF.
void MaskMixScalar(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels);
void MaskMixSse2(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels);
void MaskMixAvx2(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels);
void MaskMix(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels);

// Every source pixel s whose (s and CompareMask) differs from Key is written as s or SetBits; pixels
// equal to the key leave the destination alone.
void CopyUnlessKeyScalar(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                         uint32_t SetBits);
void CopyUnlessKeySse2(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                       uint32_t SetBits);
void CopyUnlessKeyAvx2(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                       uint32_t SetBits);
// AVX-512 where the processor has it: the dispatcher prefers it for this kernel alone.
void CopyUnlessKeyAvx512(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                         uint32_t SetBits);
void CopyUnlessKey(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                   uint32_t SetBits);

// Count pixels of Bpp bytes (3 or 4) of a gradient: channels B, G, R start at Start[0..2] and add
// Step[0..2] after each pixel in single precision; each pixel takes them rounded half to even and limited
// to 0..255, with alpha 255 when it has four bytes.
void GradientRowScalar(uint8_t* Dst, int Bpp, int Count, const float* Start, const float* Step);
void GradientRowSse2(uint8_t* Dst, int Bpp, int Count, const float* Start, const float* Step);
void GradientRow(uint8_t* Dst, int Bpp, int Count, const float* Start, const float* Step);

// Two gradient rows in one pass, as GradientRow on A then on B: the two additions chains are independent,
// so they overlap where one row would wait on each addition. The rows must not overlap.
struct GradientRun {
    uint8_t* Dst;
    int Count;
    const float* Start;
    const float* Step;
};
void GradientRowPairScalar(int Bpp, const GradientRun& A, const GradientRun& B);
void GradientRowPairSse2(int Bpp, const GradientRun& A, const GradientRun& B);
void GradientRowPair(int Bpp, const GradientRun& A, const GradientRun& B);

// Every pixel mixed from Src toward one colour: each byte (Alpha x s + (256 - Alpha) x c) shr 8, c the
// same byte of Colour (bytes B, G, R, A read as 0xAARRGGBB). Equal to (Alpha x (s - c) + c x 256) shr 8.
void TowardColourScalar(uint8_t* Dst, const uint8_t* Src, int Pixels, uint8_t Alpha, uint32_t Colour);
void TowardColourSse2(uint8_t* Dst, const uint8_t* Src, int Pixels, uint8_t Alpha, uint32_t Colour);
void TowardColour(uint8_t* Dst, const uint8_t* Src, int Pixels, uint8_t Alpha, uint32_t Colour);

// Count bytes of Src put into Rows rows, the first at Dst and each next Stride bytes on: a row made once,
// laid down a block. Src must not overlap the rows.
void PutRowsScalar(uint8_t* Dst, ptrdiff_t Stride, int Rows, const uint8_t* Src, size_t Count);
void PutRowsAvx2(uint8_t* Dst, ptrdiff_t Stride, int Rows, const uint8_t* Src, size_t Count);
void PutRows(uint8_t* Dst, ptrdiff_t Stride, int Rows, const uint8_t* Src, size_t Count);

// Count pixels set to Value (bytes B, G, R, A of Value read as 0xAARRGGBB), with the C library's widest
// fill.
void Fill32(uint8_t* Dst, uint32_t Value, size_t Pixels);

// True when this build has the SSE2 loops, and when it and the processor have the AVX2 loops.
bool HaveSse2();
bool HaveAvx2();
bool HaveAvx512();

} // namespace skin::kernels
