#pragma once
// JPEG through libjpeg-turbo: scanned pages are written at quality 80; pictures are read
// at the smallest of the library's scales that still covers the size asked for.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The picture as a JPEG file's bytes; empty on failure.
QByteArray EncodeJpeg(const QImage &image, int quality = 80);

// The size stored in a JPEG's header; invalid when the bytes are no JPEG.
QSize JpegSize(const QByteArray &jpeg);

// Decodes at the smallest library scale (1/8 .. 1) whose result is at least atLeast in
// both directions (the whole picture for an invalid atLeast). Null on failure.
QImage DecodeJpeg(const QByteArray &jpeg, const QSize &atLeast = QSize());
