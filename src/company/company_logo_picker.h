#pragma once

#include "company/company_logo.h"

#include <QDialog>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace torvana {

class CompanySwitchRow;
class TextLabel;

// A picture file the user chose: its name and its bytes (read up to one byte over the
// limit, so a larger file is known as such without reading all of it).
struct LogoFile
{
    QString fileName;
    QByteArray bytes;
};

// Asks for a PNG, JPEG or WebP file; nothing when the user cancels.
QCoro::Task<std::optional<LogoFile>> chooseLogoFile(QWidget *context);
using LogoFileChooser = std::function<QCoro::Task<std::optional<LogoFile>>(QWidget *context)>;
// Tests hand in their own files; an empty chooser restores the file dialog.
void setLogoFileChooserForTesting(LogoFileChooser chooser);

// A logo in the frame's shape on a light blue ground; it keeps the frame's aspect ratio.
class CompanyLogoFrame : public QWidget
{
    Q_OBJECT

public:
    explicit CompanyLogoFrame(const QByteArray &bytes = {}, QColor ground = QColor(0xEA, 0xF1, 0xFF),
                              QWidget *parent = nullptr);
    void setBytes(const QByteArray &bytes);
    const QImage &image() const { return m_image; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> decode(QByteArray bytes, quint64 serial);

    QImage m_image;
    QColor m_ground;
    quint64 m_decodeSerial = 0;
};

// The logo control of the branding card: the stored logo or an empty box, a note with
// the stored size or the recommendation, "Logo auswählen" and, with a logo, "Entfernen".
class CompanyLogoPicker : public QWidget
{
    Q_OBJECT

public:
    CompanyLogoPicker(std::function<void()> onChoose, std::function<void()> onRemove,
                      QWidget *parent = nullptr);
    void setDataUrl(const QString &dataUrl);
    bool showsLogo() const;
    QString noteText() const;

private:
    QString m_dataUrl;
    CompanyLogoFrame *m_frame;
    QWidget *m_empty;
    TextLabel *m_note;
    QPushButton *m_remove;
};

// "Logo vorbereiten": the variant the crop switch selects, its size, the original's size,
// and the buttons to take the original, cancel, or take the variant.
class CompanyLogoConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CompanyLogoConfirmDialog(LogoChoices choices, QWidget *parent = nullptr);
    bool cropping() const { return m_crop; }
    const PreparedLogo &current() const { return m_crop ? m_choices.cropped : m_choices.optimised; }
    std::optional<PreparedLogo> chosen() const { return m_chosen; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setCropping(bool crop);

    LogoChoices m_choices;
    bool m_crop;
    std::optional<PreparedLogo> m_chosen;
    CompanyLogoFrame *m_preview;
    TextLabel *m_summary;
    CompanySwitchRow *m_switch;
    QPushButton *m_take;
    QScrollArea *m_scroll;
    QVBoxLayout *m_contentColumn;
    QHBoxLayout *m_actions;
};

// Shows the dialog over the context; the logo the user took, or nothing.
QCoro::Task<std::optional<PreparedLogo>> confirmLogoImport(QWidget *context, LogoChoices choices);

} // namespace torvana
