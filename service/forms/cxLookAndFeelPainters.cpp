/*
 * Loads skin style sheets from the Qt resources and keeps the registered painters in one list for
 * the process. Registration, removal and look-up compare names without case, so a name occurs at
 * most once in the list.
 */
#include "service/forms/cxLookAndFeelPainters.h"

#include "platform/text.h"

#include <QDir>
#include <QFile>

// The folder is listed and compared name by name because Qt resource paths are case-sensitive. The
// search ends at the first match, even if that resource cannot be opened.
TdxAdvancedSkinLookAndFeelPainter::TdxAdvancedSkinLookAndFeelPainter(const std::string& psRecurso) {
    const QDir pasta(":/dxskins");
    for (const QString& nome : pasta.entryList(QDir::Files)) {
        if (!text::SameText(nome.toStdString(), psRecurso)) continue;
        QFile arquivo(pasta.filePath(nome));
        if (arquivo.open(QIODevice::ReadOnly)) FStyleSheet = arquivo.readAll().toStdString();
        return;
    }
}

void TcxLookAndFeelPaintersManager::Register(std::unique_ptr<TdxAdvancedSkinLookAndFeelPainter> pPainter) {
    if (!pPainter) return;
    // Removing the old painter first destroys it, and the new one goes to the end of the list.
    Unregister(pPainter->LookAndFeelName());
    FPainters.push_back(std::move(pPainter));
}

void TcxLookAndFeelPaintersManager::Unregister(const std::string& psNome) {
    std::erase_if(FPainters, [&](const auto& p) { return text::SameText(p->LookAndFeelName(), psNome); });
}

// The manager keeps ownership: the pointer holds until that name is unregistered or registered
// again.
const TdxAdvancedSkinLookAndFeelPainter*
TcxLookAndFeelPaintersManager::GetPainter(const std::string& psNome) const {
    for (const auto& p : FPainters)
        if (text::SameText(p->LookAndFeelName(), psNome)) return p.get();
    return nullptr;
}

std::vector<std::string> TcxLookAndFeelPaintersManager::Names() const {
    std::vector<std::string> nomes;
    for (const auto& p : FPainters)
        nomes.push_back(p->LookAndFeelName());
    return nomes;
}

TcxLookAndFeelPaintersManager& cxLookAndFeelPaintersManager() {
    static TcxLookAndFeelPaintersManager manager;
    return manager;
}
