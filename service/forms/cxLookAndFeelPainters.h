#pragma once
// Named looks for the program's forms: a skin painter holds a Qt style sheet loaded from the program's
// skin resources, and the process's painters manager lists the registered skins by name, so that a form
// can pick one. The manager owns what is registered with it.
// Tests: tests/service_forms/Brisolt_test.cpp.
#include <memory>
#include <string>
#include <vector>

class TdxAdvancedSkinLookAndFeelPainter {
public:
    // Loads the skin from the resource named psRecurso (":/dxskins/<name>", the name without case);
    // an absent resource leaves the style sheet empty.
    explicit TdxAdvancedSkinLookAndFeelPainter(const std::string& psRecurso);
    virtual ~TdxAdvancedSkinLookAndFeelPainter() = default;

    // The name under which the manager offers the skin.
    virtual std::string LookAndFeelName() const = 0;
    const std::string& StyleSheet() const { return FStyleSheet; }

private:
    std::string FStyleSheet;
};

class TcxLookAndFeelPaintersManager {
public:
    // A painter of a name already registered takes that name's place.
    void Register(std::unique_ptr<TdxAdvancedSkinLookAndFeelPainter> pPainter);
    void Unregister(const std::string& psNome);
    // Null when no skin has that name (case ignored).
    const TdxAdvancedSkinLookAndFeelPainter* GetPainter(const std::string& psNome) const;
    std::vector<std::string> Names() const;

private:
    std::vector<std::unique_ptr<TdxAdvancedSkinLookAndFeelPainter>> FPainters;
};

// The process's manager, made on first use.
TcxLookAndFeelPaintersManager& cxLookAndFeelPaintersManager();
