#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace torvana {

// Colours JRXML in the template editor: tag names, attribute names and values, comments,
// CDATA sections and the report's $P{…}/$F{…}/$V{…} references. It scans each line once
// without regular expressions and carries open tags, comments and CDATA over line ends,
// so a keystroke re-colours only its own line unless it opens or closes one of those.
class InvoiceTemplateHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit InvoiceTemplateHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    enum State { text = 0, comment, cdata, tag, doubleQuoted, singleQuoted };

    void highlightReferences(const QString &line, qsizetype from, qsizetype to);

    QTextCharFormat m_tag;
    QTextCharFormat m_attribute;
    QTextCharFormat m_value;
    QTextCharFormat m_comment;
    QTextCharFormat m_markup;
    QTextCharFormat m_cdata;
    QTextCharFormat m_reference;
};

} // namespace torvana
