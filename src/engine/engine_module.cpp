/*
 * Finds the engine's shared module in a list of folders, opens it with every symbol bound, and
 * keeps its make function so the program can build media engines from it. EngineModuleLoader does
 * this on a thread of its own at a lowered priority and hands the result to the callback, null
 * when it failed, after logging why. Its destructor waits for that thread, so the callback has run
 * by the time the loader is gone.
 */
#include "engine/engine_module.h"

#include "engine/engine_log.h"
#include "engine/program_files.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <utility>

namespace corvan {

QString EngineModule::FileName()
{
    return QStringLiteral(CORVAN_ENGINE_MODULE_FILE);
}

QStringList EngineModule::Folders()
{
    const QString programFolder = ProgramFolder();
    return {programFolder, QDir::cleanPath(programFolder + QStringLiteral("/" CORVAN_ENGINE_MODULE_FROM_BIN)),
            QStringLiteral(CORVAN_ENGINE_MODULE_DIR)};
}

std::shared_ptr<const EngineModule> EngineModule::Open(const QStringList& folders, QString* error)
{
    const std::optional<QString> path = FindFile(FileName(), folders);
    if (!path) {
        if (error)
            *error = QStringLiteral("%1 is in none of %2").arg(FileName(), folders.join(QStringLiteral(", ")));
        return nullptr;
    }
    // Every name is bound now: a module that does not fit the program is
    // refused here, not when one of its calls is first made.
    void* handle = dlopen(QFile::encodeName(*path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    // Both entry points must be present; a library lacking either is closed again and refused.
    const auto load = reinterpret_cast<engine_module::LoadFunction>(dlsym(handle, engine_module::kLoad));
    const auto make = reinterpret_cast<engine_module::MakeFunction>(dlsym(handle, engine_module::kMake));
    if (!load || !make) {
        dlclose(handle);
        if (error)
            *error = QStringLiteral("%1 is not the engine's module").arg(*path);
        return nullptr;
    }
    // Load runs once, before Make can be called, so that everything the module's make builds on is
    // in place first.
    load();
    // The handle is stored nowhere and never closed, so the module's code stays mapped for every
    // engine made from it later.
    return std::shared_ptr<const EngineModule>(new EngineModule(make));
}

std::unique_ptr<MediaEngine> EngineModule::Make(AudioOutput output) const
{
    return std::unique_ptr<MediaEngine>(make_(static_cast<int>(output)));
}

EngineModuleLoader::EngineModuleLoader(QStringList folders, Opened opened)
    : thread_([folders = std::move(folders), opened = std::move(opened)] {
        // Nice value 10 for this thread alone: finding and opening the module yields to the rest
        // of the program.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        QString error;
        std::shared_ptr<const EngineModule> module = EngineModule::Open(folders, &error);
        if (!module)
            qCWarning(lcEngine).noquote() << "The playback engine is missing, nothing can play:" << error;
        // The callback is called on the loader thread, and is also called when the module is null.
        if (opened)
            opened(std::move(module));
    })
{
}

EngineModuleLoader::~EngineModuleLoader()
{
    thread_.join();
}

}  // namespace corvan
