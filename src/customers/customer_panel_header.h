#pragma once

#include <QString>
#include <QWidget>

namespace torvana {

class TextLabel;

// The head of a chart panel on handsets: the title at the left and the detail at the
// right end of one line, or the detail under the title when both do not fit.
class CustomerPanelHeader : public QWidget
{
    Q_OBJECT

public:
    CustomerPanelHeader(const QString &title, const QString &detail, QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *detailLabel() const { return m_detail; }
    bool isWrappedAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool move) const;

    TextLabel *m_title;
    TextLabel *m_detail;
};

} // namespace torvana
