/*
 * Turns a short Latin-1 text into a string of decimal digits and back. ScrambleText XORs each byte
 * with the key byte at the same position, writes each result as three digits, cuts the digits to
 * 255 and reverses them. UnscrambleText cuts and reverses the digits back, reads three at a time
 * and applies the same XOR again.
 */
#include "common/scramble.h"

#include <algorithm>

// Changing this text makes every stored scrambled value unreadable.
const char kScrambleKey[88] =
    "Kq7#xR2m!Vd9$Lp4&Zs8*Nw3(Hb6)Fj1@Tc5^Gy0-Ue7+Oi2=Aa9~Ml4?Qr8<Xv3>Dn6;Bk1:Sh5,Pz0.Cw7|Ef";
static_assert(sizeof(kScrambleKey) == 88, "the scramble key has 87 characters");

namespace {
// Texts pass through a 255-character buffer, so at most 85 characters (255 digits) survive.
constexpr int kBuffer = 255;

QByteArray trimBlanksAndControls(const QByteArray &s)
{
    int b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.mid(b, e - b);
}
}

QString ScrambleText(const QString &s)
{
    const QByteArray bytes = s.toLatin1();
    QByteArray digits;
    // Only the first 87 bytes are used, one per key character; each XOR gives 0..255, so it always
    // takes three digits, for example 7 becomes "007".
    for (int i = 0; i < bytes.size() && i < 87; ++i) {
        const int v = static_cast<unsigned char>(bytes[i]) ^ static_cast<unsigned char>(kScrambleKey[i]);
        digits += QByteArray::number(v).rightJustified(3, '0');
    }
    digits = trimBlanksAndControls(digits.left(kBuffer));
    std::reverse(digits.begin(), digits.end());
    return QString::fromLatin1(digits);
}

QString UnscrambleText(const QString &s)
{
    QByteArray digits = s.toLatin1().left(kBuffer);
    std::reverse(digits.begin(), digits.end());
    QByteArray out;
    const int n = int(digits.size() / 3);
    for (int i = 0; i < n && i < 87; ++i) {
        bool ok = false;
        const int v = digits.mid(i * 3, 3).toInt(&ok);
        // Decoding stops at the first group that is not a number and keeps what came before it.
        if (!ok)
            break;
        out += char((v ^ static_cast<unsigned char>(kScrambleKey[i])) & 0xFF);
    }
    return QString::fromLatin1(trimBlanksAndControls(out));
}
