/*
 * Keeps settings in memory, fetches each from the INI file when it is first asked for and writes
 * the modified ones back. GetSetting tries the list, then the file through LoadSetting, then the
 * default, so later calls get the same object. LoadSetting also refreshes FileName from the
 * composer; SaveSettings uses FileName as it stands and does nothing while it is empty.
 */
#include "SettingsManager.h"

#include "IniFile.h"
#include "RegularFile.h"

#include <QFileInfo>

namespace quorvan {

// Setting the same value again is no change: Modified stays as it was and no callback runs.
void TSetting::SetValue(const QString &value)
{
    if (value == m_value) {
        return;
    }
    m_value = value;
    Modified = true;
    if (OnChange) {
        OnChange(this);
    }
}

void TSettingsList::AddSetting(std::unique_ptr<TSetting> setting)
{
    TSetting *added = setting.get();
    m_items.push_back(std::move(setting));
    // The callback holds this list's address, so the list must stay in place as long as its
    // settings live. GetSetting fills a setting before adding it, so its first value raises no
    // OnSettingChange.
    added->OnChange = [this](TSetting *changed) {
        if (OnSettingChange) {
            OnSettingChange(this, changed);
        }
    };
    if (OnChange) {
        OnChange(this);
    }
}

TSetting *TSettingsList::Find(const QString &section, const QString &name) const
{
    for (const auto &item : m_items) {
        if (item->GetSection() == section && item->GetName() == name) {
            return item.get();
        }
    }
    return nullptr;
}

TSimpleSettingsManager::TSimpleSettingsManager() = default;

TSimpleSettingsManager::~TSimpleSettingsManager()
{
    SaveSettings();
}

QString TSimpleSettingsManager::GetFileName() const
{
    return m_composer ? m_composer->GetFileName() : FileName;
}

QString TSimpleSettingsManager::GetSettingsFolder() const
{
    if (FileName.isEmpty()) {
        return QString();
    }
    return IncludeTrailingPathDelimiter(QFileInfo(FileName).path());
}

void TSimpleSettingsManager::FileNameComposerRemoved(TCustomFileNameComposer *composer)
{
    if (composer && composer == m_composer) {
        // Takes the name over while the composer can still be asked; SaveSettings, which the
        // destructor calls, works from FileName alone.
        FileName = m_composer->GetFileName();
        m_composer = nullptr;
    }
}

std::unique_ptr<TSetting> TSimpleSettingsManager::CreateSetting(const QString &section, const QString &name)
{
    return std::make_unique<TSetting>(section, name);
}

std::unique_ptr<TSetting> TSimpleSettingsManager::LoadSetting(const QString &section, const QString &name)
{
    FileName = GetFileName();
    const QString problem = NotRegularFileProblem(FileName);
    if (!problem.isEmpty()) {
        m_fileProblem = QStringLiteral("Файл настроек не прочитан и не будет записан:\r\n") + problem;
        return nullptr;
    }
    if (!QFileInfo(FileName).isFile()) {
        return nullptr;
    }
    TIniFile ini(FileName);
    if (!ini.Load() || !ini.KeyExists(section, name)) {
        return nullptr;
    }
    auto setting = CreateSetting(section, name);
    setting->SetValue(ini.ReadString(section, name, QString()));
    return setting;
}

ISetting *TSimpleSettingsManager::GetSetting(const QString &section, const QString &name, const QString &defaultValue)
{
    if (TSetting *known = m_settings.Find(section, name)) {
        return known;
    }
    if (auto loaded = LoadSetting(section, name)) {
        TSetting *setting = loaded.get();
        m_settings.AddSetting(std::move(loaded));
        // SetValue in LoadSetting marks a non-empty value modified; clearing that keeps a setting
        // that was merely read from being written back.
        setting->Modified = false;
        return setting;
    }
    auto created = CreateSetting(section, name);
    TSetting *setting = created.get();
    setting->SetValue(defaultValue);
    m_settings.AddSetting(std::move(created));
    // Written at exit even when the default is empty, so the key shows in the file.
    setting->Modified = true;
    return setting;
}

void TSimpleSettingsManager::SetSettingValue(const QString &section, const QString &name, const QString &value)
{
    // The setting is loaded or created first, so a value equal to the one in the file leaves it
    // unmodified.
    GetSetting(section, name, QString())->SetValue(value);
}

void TSimpleSettingsManager::SaveSettings()
{
    if (FileName.isEmpty()) {
        return;
    }
    bool anyModified = false;
    for (int i = 0; i < m_settings.Count(); ++i) {
        anyModified = anyModified || m_settings.Item(i)->Modified;
    }
    if (!anyModified) {
        return;
    }
    if (!NotRegularFileProblem(FileName).isEmpty()) {
        return;
    }
    // The file is read again so that its other lines survive, even those changed since the
    // settings were loaded; a missing file starts as an empty one.
    TIniFile ini(FileName);
    // Saving what could not be read would drop every line we did not write ourselves.
    if (!ini.Load() && QFileInfo::exists(FileName)) {
        return;
    }
    bool written = false;
    for (int i = 0; i < m_settings.Count(); ++i) {
        const TSetting *setting = m_settings.Item(i);
        // WriteString has to stand before "|| written": the other way round, the first success
        // would skip the call for the settings that follow.
        if (setting->Modified) {
            // A value the code page cannot hold keeps the file's old value rather than a garbled one.
            written = ini.WriteString(setting->GetSection(), setting->GetName(), setting->GetValue()) || written;
        }
    }
    if (written) {
        ini.Save();
    }
}

} // namespace quorvan
