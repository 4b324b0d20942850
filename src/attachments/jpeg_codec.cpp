/*
 * Converts between QImage and JPEG bytes through the TurboJPEG API, creating and destroying a
 * TurboJPEG handle within each call. EncodeJpeg compresses packed RGB with 4:2:0 subsampling,
 * JpegSize reads only the header, and DecodeJpeg picks a scale before decoding straight into a
 * QImage.
 */
#include "attachments/jpeg_codec.h"

#include <turbojpeg.h>

QByteArray EncodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    // RGB888 matches TJPF_RGB at three bytes per pixel. The padded row length is passed as the
    // pitch.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    tjhandle h = tjInitCompress();
    if (!h)
        return {};
    // With out null, tjCompress2 allocates the buffer itself. It is copied into the QByteArray and
    // freed with tjFree on both the success and failure paths.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &out,
                               &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
    QByteArray bytes;
    if (rc == 0)
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(h);
    return bytes;
}

QSize JpegSize(const QByteArray &jpeg)
{
    tjhandle h = tjInitDecompress();
    if (!h)
        return {};
    int w = 0, ht = 0, sub = 0, cs = 0;
    const int rc = tjDecompressHeader3(h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                       (unsigned long)jpeg.size(), &w, &ht, &sub, &cs);
    tjDestroy(h);
    return rc == 0 ? QSize(w, ht) : QSize();
}

QImage DecodeJpeg(const QByteArray &jpeg, const QSize &atLeast)
{
    tjhandle h = tjInitDecompress();
    if (!h)
        return {};
    int w = 0, ht = 0, sub = 0, cs = 0;
    const auto *src = reinterpret_cast<const unsigned char *>(jpeg.constData());
    if (tjDecompressHeader3(h, src, (unsigned long)jpeg.size(), &w, &ht, &sub, &cs) != 0) {
        tjDestroy(h);
        return {};
    }
    // The smallest scale the library offers that still covers the size asked for.
    int n = 0;
    tjscalingfactor *factors = tjGetScalingFactors(&n);
    int bestW = w, bestH = ht;
    if (atLeast.isValid() && factors) {
        for (int i = 0; i < n; ++i) {
            const int sw = TJSCALED(w, factors[i]);
            const int sh = TJSCALED(ht, factors[i]);
            // A 4000×3000 picture asked for at least 400×300 gets the 1/8 scale, 500×375, because
            // it still covers the request with the smallest area.
            if (sw >= atLeast.width() && sh >= atLeast.height() && sw * sh < bestW * bestH) {
                bestW = sw;
                bestH = sh;
            }
        }
    }
    QImage out(bestW, bestH, QImage::Format_RGB888);
    // The decoder fills the QImage's own rows in place, at the scaled size chosen above, with the
    // image's padded row length as pitch.
    const int rc = tjDecompress2(h, src, (unsigned long)jpeg.size(), out.bits(), bestW, int(out.bytesPerLine()), bestH,
                                 TJPF_RGB, TJFLAG_FASTDCT);
    // A damaged tail still gives the picture, with a warning.
    const bool ok = rc == 0 || tjGetErrorCode(h) == TJERR_WARNING;
    tjDestroy(h);
    return ok ? out : QImage();
}
