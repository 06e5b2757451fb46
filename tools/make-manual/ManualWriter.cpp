/*
 * Reads the HTML manual and lays it out with QTextDocument. It then prints it to an A4 PDF titled
 * with the page's title. Success is judged afterwards by the PDF existing and not being empty.
 */
#include "tools/make-manual/ManualWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

bool writeManual(const std::string& htmlPath, const std::string& pdfPath, std::string& error) {
    QFile in(QString::fromStdString(htmlPath));
    if (!in.open(QIODevice::ReadOnly)) {
        error = "cannot read " + htmlPath + ": " + in.errorString().toStdString();
        return false;
    }
    QTextDocument document;
    // The trailing slash makes relative image paths resolve inside the HTML file's folder.
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(in).absolutePath() + "/"));
    document.setHtml(QString::fromUtf8(in.readAll()));
    QPdfWriter writer(QString::fromStdString(pdfPath));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    writer.setCreator("make-manual");
    document.print(&writer);
    QFile out(QString::fromStdString(pdfPath));
    if (!out.exists() || out.size() == 0) {
        error = "cannot write " + pdfPath;
        return false;
    }
    return true;
}
