#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QGridLayout;
class QPushButton;
class QToolButton;

namespace torvana {

class ButtonBusyState;
class TextLabel;

// What the selection bar shows; the list fills it from its selection on every change.
struct InvoiceSelectionBarData
{
    int selectedCount = 0;
    int downloadableCount = 0;
    int sendableCount = 0;
    std::function<void()> onClear;
    std::function<void()> onDownload;
    std::function<void()> onSend;
    std::optional<QString> downloadBlockedReason;
    std::optional<QString> sendBlockedReason;
    // (done, total) while a PDF download runs.
    std::optional<std::pair<int, int>> downloadProgress;
    std::optional<QString> hint;
    bool docked = false;
};

// The bar of a non-empty selection: how many are selected, what cannot be done with part
// of them, and the PDF and e-mail actions. Floating over the desktop list, docked below a
// narrow one.
class InvoiceSelectionBar : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceSelectionBar(InvoiceSelectionBarData data, QWidget *parent = nullptr);

    void setData(InvoiceSelectionBarData data);

    QToolButton *clearButton() const { return m_clear; }
    TextLabel *countLabel() const { return m_count; }
    TextLabel *hintLabel() const { return m_hint; }
    QPushButton *pdfButton() const { return m_pdf; }
    QPushButton *sendButton() const { return m_send; }
    // 1: one row; 2: buttons side by side under the head; 3: stacked, without hint.
    int arrangement() const { return m_arrangement; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void arrange();
    int arrangementFor(int width) const;

    InvoiceSelectionBarData m_data;
    QToolButton *m_clear;
    TextLabel *m_count;
    TextLabel *m_hint;
    QPushButton *m_pdf;
    QPushButton *m_send;
    ButtonBusyState *m_pdfBusy;
    QWidget *m_head;
    QGridLayout *m_grid;
    int m_arrangement = 0;
    QString m_lastCountText;
};

} // namespace torvana
