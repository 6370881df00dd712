/*
 * Supplies the starter JRXML as one constant and hands out a fresh QString of it. The report has
 * only a title band with fixed positions, so the numbers depend on each other: 595 page width less
 * two margins of 40 gives the column width of 515, and the right-hand elements end exactly there
 * (390 + 125, 315 + 200). The lowest element ends at 104 + 24 = 128, inside the band height of
 * 150. All five parameters are strings, so the date and the total are printed as they are passed
 * in, without formatting in the report.
 */
#include "invoices/invoice_template_starter.h"

namespace torvana {

namespace {

// Kept as the user sees it in the editor: four blanks per level, ending in a line break.
constexpr char16_t kStarter[] = uR"jrxml(
<?xml version="1.0" encoding="UTF-8"?>
<jasperReport
    xmlns="http://jasperreports.sourceforge.net/jasperreports"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="http://jasperreports.sourceforge.net/jasperreports http://jasperreports.sourceforge.net/xsd/jasperreport.xsd"
    name="eigene_rechnung"
    language="java"
    pageWidth="595"
    pageHeight="842"
    columnWidth="515"
    leftMargin="40"
    rightMargin="40"
    topMargin="36"
    bottomMargin="36">
    <parameter name="companyName" class="java.lang.String"/>
    <parameter name="invoiceNumber" class="java.lang.String"/>
    <parameter name="invoiceDate" class="java.lang.String"/>
    <parameter name="customerName" class="java.lang.String"/>
    <parameter name="totalGross" class="java.lang.String"/>
    <title>
        <band height="150">
            <textField>
                <reportElement x="0" y="0" width="330" height="34"/>
                <textElement>
                    <font size="20" isBold="true"/>
                </textElement>
                <textFieldExpression><![CDATA[$P{companyName}]]></textFieldExpression>
            </textField>
            <staticText>
                <reportElement x="390" y="0" width="125" height="28"/>
                <textElement textAlignment="Right">
                    <font size="20" isBold="true"/>
                </textElement>
                <text><![CDATA[Rechnung]]></text>
            </staticText>
            <textField>
                <reportElement x="390" y="34" width="125" height="20"/>
                <textElement textAlignment="Right"/>
                <textFieldExpression><![CDATA[$P{invoiceNumber}]]></textFieldExpression>
            </textField>
            <textField>
                <reportElement x="0" y="76" width="300" height="20"/>
                <textFieldExpression><![CDATA["Kunde: " + $P{customerName}]]></textFieldExpression>
            </textField>
            <textField>
                <reportElement x="0" y="104" width="220" height="20"/>
                <textFieldExpression><![CDATA["Datum: " + $P{invoiceDate}]]></textFieldExpression>
            </textField>
            <textField>
                <reportElement x="315" y="104" width="200" height="24"/>
                <textElement textAlignment="Right">
                    <font size="14" isBold="true"/>
                </textElement>
                <textFieldExpression><![CDATA["Summe: " + $P{totalGross}]]></textFieldExpression>
            </textField>
        </band>
    </title>
</jasperReport>
)jrxml";

} // namespace

// Skipping the first character matters beyond looks: an XML declaration is only allowed at the
// very start of a document, so a leading line break would make the text malformed. The length is
// not passed, so fromUtf16 reads up to the literal's terminating zero.
QString starterInvoiceTemplate()
{
    // The raw string opens with a line break of its own, which is not part of the text.
    return QString::fromUtf16(kStarter + 1);
}

} // namespace torvana
