#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QWidget>

#include <optional>

namespace torvana {

// The image bytes of a company's "logoDataUrl": the standard base64 after the first
// comma of a text that starts with "data:image". Nothing for any other text or broken
// base64. The last text and its answer are remembered, since the shell asks on every
// change of the controller.
std::optional<QByteArray> companyLogoBytes(const QString &text);

// A company's mark: its logo (1.6 × size wide, size high) when "logoDataUrl" holds a
// decodable image, else a square of the theme's primary colour with the initials of
// its name.
class CompanyBrandMark : public QWidget
{
    Q_OBJECT

public:
    CompanyBrandMark(const QJsonObject &company, int size, QWidget *parent = nullptr);

    void setCompany(const QJsonObject &company);
    // Whether the logo image is shown (else the initials box).
    bool showsImage() const { return !m_image.isNull(); }
    QString initialsText() const { return m_initials; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    QString m_logoText;
    QString m_name;
    QString m_initials;
    QImage m_image;
};

} // namespace torvana
