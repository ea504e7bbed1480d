#pragma once

#include "FileNameComposer.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace quorvan {

// One named text setting. It lives as long as the manager that owns it; never keep one longer.
class ISetting {
public:
    virtual ~ISetting() = default;
    virtual void SetValue(const QString &value) = 0;
    virtual QString GetName() const = 0;
    virtual QString GetSection() const = 0;
    virtual QString GetValue() const = 0;
};

class TSetting : public ISetting {
public:
    TSetting(QString section, QString name) : m_section(std::move(section)), m_name(std::move(name)) {}

    void SetValue(const QString &value) override;
    QString GetName() const override { return m_name; }
    QString GetSection() const override { return m_section; }
    QString GetValue() const override { return m_value; }

    bool Modified = false;
    std::function<void(TSetting *)> OnChange;

private:
    QString m_section;
    QString m_name;
    QString m_value;
};

// Owns its settings, in the order they were first asked for.
class TSettingsList {
public:
    void AddSetting(std::unique_ptr<TSetting> setting);
    TSetting *Find(const QString &section, const QString &name) const;
    int Count() const { return int(m_items.size()); }
    TSetting *Item(int index) const { return m_items.at(size_t(index)).get(); }

    std::function<void(TSettingsList *)> OnChange;
    std::function<void(TSettingsList *, TSetting *)> OnSettingChange;

private:
    std::vector<std::unique_ptr<TSetting>> m_items;
};

class ISimpleSettingsManager {
public:
    virtual ~ISimpleSettingsManager() = default;
    virtual TCustomFileNameComposer *GetFileNameComposer() const = 0;
    // Does not take ownership.
    virtual void SetFileNameComposer(TCustomFileNameComposer *composer) = 0;
    virtual ISetting *GetSetting(const QString &section, const QString &name, const QString &defaultValue) = 0;
    virtual void SetSettingValue(const QString &section, const QString &name, const QString &value) = 0;
    // The owner of a lent composer calls this before destroying it: the manager resolves the file
    // name one last time and forgets the composer.
    virtual void FileNameComposerRemoved(TCustomFileNameComposer *composer) = 0;
    // Why the settings file could not be used (read nor written), for the user; empty when it could.
    virtual QString FileProblem() const { return QString(); }
};

// Reads a key from the INI file the first time it is asked for, keeps it in memory, and writes the
// settings changed or created during the run once, when it is destroyed.
class TSimpleSettingsManager : public ISimpleSettingsManager {
public:
    TSimpleSettingsManager();
    virtual ~TSimpleSettingsManager();
    TSimpleSettingsManager(const TSimpleSettingsManager &) = delete;
    TSimpleSettingsManager &operator=(const TSimpleSettingsManager &) = delete;

    TCustomFileNameComposer *GetFileNameComposer() const override { return m_composer; }
    void SetFileNameComposer(TCustomFileNameComposer *composer) override { m_composer = composer; }
    ISetting *GetSetting(const QString &section, const QString &name, const QString &defaultValue) override;
    void SetSettingValue(const QString &section, const QString &name, const QString &value) override;
    void FileNameComposerRemoved(TCustomFileNameComposer *composer) override;
    QString FileProblem() const override { return m_fileProblem; }

    QString GetFileName() const;
    // The folder of the settings file with a trailing slash; empty before the file name is known.
    QString GetSettingsFolder() const;
    // Writes the modified settings; failures are ignored, as nobody is left to tell at exit. The
    // file never loses a line or a key: one that cannot be read is left alone, and a value the
    // code page cannot hold keeps the old one.
    void SaveSettings();

    QString FileName;
    TSettingsList &Settings() { return m_settings; }

protected:
    virtual std::unique_ptr<TSetting> CreateSetting(const QString &section, const QString &name);
    std::unique_ptr<TSetting> LoadSetting(const QString &section, const QString &name);

private:
    TCustomFileNameComposer *m_composer = nullptr;
    TSettingsList m_settings;
    QString m_fileProblem;
};

} // namespace quorvan
