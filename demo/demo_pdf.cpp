/*
 * Writes a one-page PDF by hand: the text content first, then five numbered objects, and last the
 * cross-reference table with their byte offsets.
 */
#include "demo/demo_pdf.h"

#include <QList>

namespace torvana::demo {

namespace {

QByteArray escaped(const QString &line)
{
    QByteArray text = line.toLatin1();
    // The backslash must go first; otherwise the ones added before the parentheses would be
    // doubled.
    text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return text;
}

} // namespace

QByteArray demoPdf(const QStringList &lines)
{
    QByteArray content = "BT /F1 14 Tf 56 780 Td 18 TL\n";
    for (const QString &line : lines)
        content += "(" + escaped(line) + ") Tj T*\n";
    content += "ET\n0.08 0.39 1 RG 2 w 56 760 m 539 760 l S\n";

    // An object's number is its position plus one, and references such as "5 0 R" rely on that
    // order. The content must be complete here, since its length is written ahead of it.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Each entry must be exactly 20 bytes, hence the ten padded digits and the space before the
    // line break.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace torvana::demo
