#pragma once

#include <QAbstractButton>

#include <functional>

namespace torvana {

// A row that opens or closes a part of a card; it reports the wanted state and the
// editor decides.
class DocumentEditorExpandRow : public QAbstractButton
{
    Q_OBJECT

public:
    DocumentEditorExpandRow(const QString &title, const QString &subtitle, bool expanded,
                            std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    QSize sizeHint() const override { return {300, 60}; }
    QSize minimumSizeHint() const override { return {120, 60}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_subtitle;
    bool m_expanded;
};

} // namespace torvana
