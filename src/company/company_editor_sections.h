#pragma once

#include "company/company_editor_form.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonValue>
#include <QWidget>

#include <optional>

namespace torvana {

class TextLabel;

// One invoice template the company can choose.
struct CompanyInvoiceTemplateOption
{
    QString value;
    QString shortLabel;
    QString label;
    QString description;
};
const QList<CompanyInvoiceTemplateOption> &companyInvoiceTemplateOptions();
// The name a template value is shown with.
QString companyInvoiceTemplateLabel(const QString &value);

// The bytes of an image data URL (or of bare base64); none when blank or not base64.
std::optional<QByteArray> decodeImageDataUrl(const QString &text);
// The preview pictures of the service's answer, by template value (a later entry wins).
QHash<QString, QByteArray> readInvoiceTemplatePreviews(const QJsonValue &answer);

// "Vollständigkeit": how many of the items are done, a bar, and the open items' hints.
class CompanyCompletenessCard : public QWidget
{
    Q_OBJECT

public:
    explicit CompanyCompletenessCard(QWidget *parent = nullptr);
    void setItems(const QList<CompanySetupItem> &items);
    QString countText() const;
    QString openText() const;
    double progress() const { return m_total > 0 ? double(m_done) / m_total : 0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextLabel *m_count;
    TextLabel *m_open;
    QWidget *m_bar;
    int m_done = 0;
    int m_total = 0;
};

// A small drawing of an invoice page, shown while a template has no preview picture.
class CompanyInvoiceTemplateSketch : public QWidget
{
    Q_OBJECT

public:
    explicit CompanyInvoiceTemplateSketch(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The card of one invoice template: its preview (picture, a plain fill while loading, or
// the sketch), its names and description; outlined in the primary colour when selected.
class CompanyTemplateChoiceCard : public QAbstractButton
{
    Q_OBJECT

public:
    CompanyTemplateChoiceCard(CompanyInvoiceTemplateOption option, QWidget *parent = nullptr);
    void setState(bool selected, const std::optional<QByteArray> &preview, bool loading);
    bool showsPreviewImage() const { return !m_preview.isNull(); }
    bool showsSketch() const;
    const CompanyInvoiceTemplateOption &option() const { return m_option; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CompanyInvoiceTemplateOption m_option;
    QImage m_preview;
    bool m_loading = false;
    CompanyInvoiceTemplateSketch *m_sketch;
    QWidget *m_previewBox;
    QWidget *m_check;
};

} // namespace torvana
