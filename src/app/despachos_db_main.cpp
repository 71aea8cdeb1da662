// despachos-db: creates a suite database with the demo company and runs command texts on it
// exactly as the client sends them, printing the rows as tab-separated text; `serve` answers
// them over SQL Server's wire protocol, a test double of the central server.

#include "app/ConsoleText.h"
#include "app/FileSizeLimit.h"
#include "app/ProgramInfo.h"
#include "app/StopRequest.h"
#include "suitedb/SuiteDb.h"
#include "tds/TdsChannels.h"
#include "tds/TdsServer.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// kCannotOpen is returned only when exec cannot open the database or serve cannot build its
// server. Every other failure of a command gives kFailed.
constexpr int kFailed = 1;
constexpr int kCannotOpen = 2;
constexpr int kUsage = 64;
// A command that runs longer (a runaway recursive query) is stopped with an error.
constexpr int kDefaultTimeoutSeconds = 30;

// Printed for --help and -h on standard output with status 0 through AnswerInfoOption, and on
// standard error with status 64 through usage(). Its numbers are typed out by hand rather than
// taken from kDefaultTimeoutSeconds or from the server settings, so changing a default means
// changing this text as well.
constexpr const char* kUsageText =
    "Uso:\n"
    "  despachos-db init RUTA [--scale N]   crea una base de datos con la empresa de demostración\n"
    "                                       (N multiplica clientes, facturas y despachos; 1 por omisión)\n"
    "  despachos-db exec RUTA TEXTO         ejecuta un comando tal como lo envía el cliente\n"
    "  despachos-db serve RUTA [--listen 127.0.0.1:PUERTO] [--allow-remote]\n"
    "                    [--tls-cert CERT --tls-key CLAVE [--require-encryption]]\n"
    "                    [--language us_english|Spanish] [--counts ARCHIVO]\n"
    "                    [--max-sessions N] [--transaction-limit SEGUNDOS]\n"
    "                    [--session-memory MIB] [--server-memory MIB]\n"
    "                    [--min-answer-rate KIB]\n"
    "                                       atiende la base de datos con el protocolo de SQL Server\n"
    "                                       (TDS 7.1 a 7.4); PUERTO 0 toma uno libre, 1433 por\n"
    "                                       omisión\n"
    "  despachos-db --help | -h             muestra esta ayuda y termina\n"
    "  despachos-db --version               muestra la versión y termina\n"
    "\n"
    "exec escribe una línea con los nombres de las columnas y una línea por fila, campos separados\n"
    "por tabulador; NULL se escribe \\N, y tabulador, salto de línea y barra invertida dentro de un\n"
    "valor como \\t, \\n y \\\\.\n"
    "Un comando que dura más de 30 segundos se detiene con un error (DESPACHOS_DB_TIMEOUT=N cambia\n"
    "el límite a N segundos); si otro proceso tiene la base de datos bloqueada para escribir, una\n"
    "escritura espera a lo sumo 5 segundos. Las filas se escriben a medida que se leen: si una\n"
    "consulta larga falla a medias, las ya escritas quedan en la salida (el código de salida es 1).\n"
    "\n"
    "serve es un doble de prueba y demostración del servidor central, nunca un lugar para datos\n"
    "reales: solo admite el inicio de sesión fijo del programa (nuv) y la base BrevaliaOne, y solo\n"
    "escucha en la dirección local 127.0.0.1 salvo con --allow-remote. Escribe \"Escuchando en\n"
    "HOST:PUERTO\" cuando está listo y termina con Ctrl+C (SIGINT) o SIGTERM. Con --tls-cert y\n"
    "--tls-key (archivos PEM) ofrece cifrado TLS; con --require-encryption rechaza al cliente que no\n"
    "cifra, como un servidor con cifrado forzado. --language es el idioma por omisión de su inicio de\n"
    "sesión (us_english si no se indica); con Spanish los meses de las fechas se leen en español.\n"
    "Cada sesión tiene su propia conexión a la base de datos; cada instrucción, el mismo límite de\n"
    "tiempo que exec. Con --counts escribe en ARCHIVO, tras cada inicio de sesión y cada petición,\n"
    "cuántos inicios de sesión y peticiones recibió cada sesión (una línea de totales y una por sesión).\n"
    "Ningún cliente lo acapara: una sesión que espera la próxima petición de su cliente no ocupa\n"
    "ningún hilo; --max-sessions es el número de sesiones a la vez (256 por omisión; cada una usa\n"
    "cuatro descriptores de archivo), y el cliente que sobra oye \"El servidor de pruebas está\n"
    "lleno\" antes de que se cierre su conexión, salvo que haya una sesión sin transacción callada\n"
    "desde hace 10 segundos o más: la que lleva más tiempo callada se cierra (su cliente oye por qué\n"
    "con su próxima petición, si llega en el minuto siguiente) y deja su lugar. Una transacción\n"
    "abierta más de --transaction-limit segundos (120 por omisión; 0 sin límite) se deshace aunque\n"
    "su cliente siga enviando peticiones, y su próxima petición recibe el motivo sin ejecutarse. Los\n"
    "mensajes que se leen y las filas que se responden caben en --session-memory MiB por sesión (256\n"
    "por omisión) y en --server-memory MiB entre todas (512 por omisión; 0 sin límite), que cuentan\n"
    "también los valores que la base de datos arma para una fila: lo que no cabe se rechaza con el\n"
    "error 701 y la sesión sigue. Un cliente que lee una respuesta a menos de --min-answer-rate KiB\n"
    "por segundo de media (16 por omisión; 0 sin mínimo), pasados sus primeros 30 segundos, se deja\n"
    "ir. Si una escritura de la base de datos no cabe en el disco o en el límite de tamaño de archivo\n"
    "del proceso (ulimit -f), falla esa petición y el servidor sigue atendiendo.\n"
    "\n"
    "Códigos de salida: 0 correcto, 1 el comando falló (el motivo en la salida de errores),\n"
    "2 no se pudo abrir la base de datos, 64 uso incorrecto.\n";

// Writes the parts one after another. Through stdio rather than iostreams: a program that uses
// iostreams initialises their locales at start-up, half a megabyte for every run of exec.
void tell(std::FILE* to, std::initializer_list<std::string_view> parts) {
    // No write is checked: callers decide their exit status without regard to whether the message
    // was written.
    for (const std::string_view part : parts)
        std::fwrite(part.data(), 1, part.size(), to);
}

int usage() {
    tell(stderr, {kUsageText});
    return kUsage;
}

// Only tab, newline and backslash are escaped, which keeps one value in one field on one line. For
// example, a value holding a, tab, b is written as a, backslash, t, b. Carriage returns and every
// other byte pass through unchanged.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out.push_back(c);
        }
    }
}

// Writes the rows to standard output as they are read, through a buffer of its own: a large
// result is never held whole. A command without a result set prints nothing; what is still in
// the buffer when the command fails is dropped.
class Printer final : public suitedb::RowSink {
public:
    // When the result has no columns, m_printing turns false and the rows that follow are skipped.
    // The header line is built in the same buffer as the rows.
    void columns(const std::vector<std::string>& names) override {
        m_printing = !names.empty();
        if (!m_printing) {
            return;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) {
                m_out.push_back('\t');
            }
            appendEscaped(m_out, names[i]);
        }
        m_out.push_back('\n');
    }

    // The vector is taken by non-const reference because the RowSink override must match that
    // signature; this method only reads it.
    void row(std::vector<suitedb::Value>& values) override {
        if (!m_printing) {
            return;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                m_out.push_back('\t');
            }
            appendField(values[i]);
        }
        m_out.push_back('\n');
        // The 64 KiB check runs only after a whole row has been added, so a row is never split
        // across two writes and the buffer may grow past kBuffer by up to one row.
        if (m_out.size() >= kBuffer) {
            flush();
        }
    }

    // exec calls this only after execute has returned normally, so the final partial buffer is
    // written once and only for a successful command.
    void flush() {
        std::fwrite(m_out.data(), 1, m_out.size(), stdout);
        m_out.clear();
    }

private:
    static constexpr std::size_t kBuffer = std::size_t{64} * 1024;

    // Text is escaped, integers are written in decimal, NULL is written as \N, and any other
    // alternative goes through suitedb::toText and is then escaped. A text that is literally
    // backslash-N comes out as backslash, backslash, N, so it never reads as NULL.
    void appendField(const suitedb::Value& value) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            appendEscaped(m_out, *text);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            // 24 bytes hold any int64 in decimal, which needs at most 19 digits and a sign, so
            // to_chars cannot run out of room here.
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, *integer);
            m_out.append(digits, written.ptr);
        } else if (std::holds_alternative<std::monostate>(value)) {
            m_out += "\\N";
        } else {
            appendEscaped(m_out, suitedb::toText(value));
        }
    }

    std::string m_out;
    bool m_printing = false;
};

// The variable must be entirely digits with a value of at least 1. "0", "-5", "10s", an empty
// value, or one too large for an int all fall back to 30.
int timeoutSeconds() {
    const char* configured = std::getenv("DESPACHOS_DB_TIMEOUT");
    int seconds = 0;
    if (configured != nullptr) {
        const std::string_view text(configured);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (error == std::errc() && end == text.data() + text.size() && seconds >= 1) {
            return seconds;
        }
    }
    return kDefaultTimeoutSeconds;
}

// This may write into scale even when it then returns false; init answers with usage() in that
// case, so the partial value is never used.
bool readScale(std::string_view text, int& scale) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    return error == std::errc() && end == text.data() + text.size() && scale >= 1;
}

// A whole number from `least` to `most`.
template <typename Number> bool readNumber(std::string_view text, Number least, Number most, Number& value) {
    // The number is read into a local and copied to value only after every check passes, so a
    // refused option leaves the setting as it was.
    Number read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || read < least ||
        read > most) {
        return false;
    }
    value = read;
    return true;
}

// The path and --scale may come in any order, for example "init --scale 4 demo.db" or "init
// demo.db --scale=4". A second path, any other "--" argument, or a scale that is missing or below
// 1 gives usage(). An argument starting with a single dash is taken as the path.
int init(const std::vector<std::string_view>& arguments) {
    std::string_view path;
    int scale = 1;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--scale") {
            if (i + 1 >= arguments.size() || !readScale(arguments[i + 1], scale)) {
                return usage();
            }
            ++i;
        } else if (argument.starts_with("--scale=")) {
            if (!readScale(argument.substr(8), scale)) {
                return usage();
            }
        } else if (path.empty() && !argument.starts_with("--")) {
            path = argument;
        } else {
            return usage();
        }
    }
    if (path.empty()) {
        return usage();
    }
    try {
        // Only suitedb::Error is caught here and turned into status 1.
        suitedb::Database::create(std::string(path), scale);
    } catch (const suitedb::Error& failure) {
        tell(stderr, {failure.what(), "\n"});
        return kFailed;
    }
    return 0;
}

// Opens the database, failing with status 2, then runs the one command text through a Printer that
// streams its rows, failing with status 1.
int exec(std::string_view path, std::string_view text) {
    std::unique_ptr<suitedb::Database> database;
    try {
        database = suitedb::Database::open(std::string(path));
    } catch (const suitedb::Error& failure) {
        tell(stderr, {failure.what(), "\n"});
        return kCannotOpen;
    }
    // The limit is set before execute, so that a runaway query is stopped instead of running on.
    database->setTimeout(timeoutSeconds());
    try {
        Printer printer;
        database->execute(text, printer);
        printer.flush();
    } catch (const suitedb::Error& failure) {
        tell(stderr, {failure.what(), "\n"});
        return kFailed;
    }
    return 0;
}

// HOST:PORT, PORT 0..65535.
bool readListen(std::string_view text, std::string& host, std::uint16_t& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    unsigned value = 0;
    const std::string_view digits = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The value is read as unsigned and checked against 65535 before the narrowing cast to
    // uint16_t.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || value > 65535) {
        return false;
    }
    host = std::string(text.substr(0, colon));
    port = static_cast<std::uint16_t>(value);
    return true;
}

// What `serve` is told on its command line.
struct ServeOptions {
    // A view into main's argument strings, which stay alive until main returns.
    std::string_view path;
    std::string host = "127.0.0.1";
    std::uint16_t port = 1433;
    bool allowRemote = false;
    std::string certificate;
    std::string key;
    std::string countsPath;
    // Filled in by readServeOptions and serve, then moved into the TdsServer.
    tds::ServerSettings settings;
};

// Reads `value` into the setting of a limit option of serve; nullopt when `option` is none.
std::optional<bool> readLimit(std::string_view option, std::string_view value,
                              tds::ServerSettings& settings) {
    // The int literals make Number deduce to int, so both these settings must be ints.
    if (option == "--max-sessions") {
        return readNumber(value, 1, 1000000, settings.sessionLimit);
    }
    if (option == "--transaction-limit") {
        return readNumber(value, 0, 1000000, settings.transactionSeconds);
    }
    // Sizes: mebibytes of memory, kibibytes a second of an answer's pace.
    std::size_t* bytes = nullptr;
    // A shift of 20 turns mebibytes into bytes, and 10 turns kibibytes into bytes. For example,
    // --session-memory 256 stores 256 << 20 = 268435456, and --min-answer-rate 16 stores 16 << 10
    // = 16384 bytes a second.
    int shift = 20;
    if (option == "--session-memory" || option == "--server-memory") {
        bytes = option == "--session-memory" ? &settings.sessionMemory : &settings.serverMemory;
    } else if (option == "--min-answer-rate") {
        bytes = &settings.answerBytesPerSecond;
        shift = 10;
    } else {
        return std::nullopt;
    }
    std::size_t amount = 0;
    // The amount is capped at 1048576 units. Only --session-memory refuses 0; the other two
    // options take 0 to mean no limit.
    if (!readNumber<std::size_t>(value, option == "--session-memory" ? 1 : 0, std::size_t{1} << 20, amount)) {
        return false;
    }
    *bytes = amount << shift;
    return true;
}

// False when the arguments are not serve's.
bool readServeOptions(const std::vector<std::string_view>& arguments, ServeOptions& options) {
    // Takes the next argument as the value, refusing one that is missing or empty, and moves i
    // past it.
    const auto valueOf = [&arguments](std::size_t& i, std::string& value) {
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            return false;
        }
        value = std::string(arguments[++i]);
        return true;
    };
    tds::ServerSettings& settings = options.settings;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Evaluated for every argument before the chain of tests. readLimit writes a setting only
        // when the argument is a limit option, so looking ahead past anything else is harmless. On
        // the last argument limit is nullopt, so a limit option without a value falls through to
        // the final else and is refused.
        const std::optional<bool> limit =
            i + 1 < arguments.size() ? readLimit(argument, arguments[i + 1], settings) : std::nullopt;
        bool read = true;
        if (argument == "--tls-cert") {
            read = valueOf(i, options.certificate);
        } else if (argument == "--tls-key") {
            read = valueOf(i, options.key);
        } else if (argument == "--require-encryption") {
            settings.requireEncryption = true;
        } else if (argument == "--language") {
            read = valueOf(i, settings.language) &&
                   (settings.language == "us_english" || settings.language == "Spanish");
        } else if (argument == "--listen") {
            read = i + 1 < arguments.size() && readListen(arguments[i + 1], options.host, options.port);
            ++i;
        } else if (argument.starts_with("--listen=")) {
            read = readListen(argument.substr(9), options.host, options.port);
        } else if (argument == "--counts") {
            read = valueOf(i, options.countsPath);
        } else if (limit) {
            read = *limit;
            // Skips the value that readLimit has already consumed.
            ++i;
        } else if (argument == "--allow-remote") {
            options.allowRemote = true;
        } else if (options.path.empty() && !argument.starts_with("--")) {
            // The first argument that does not start with "--" becomes the path; a second such
            // argument is refused by the final else.
            options.path = argument;
        } else {
            read = false;
        }
        if (!read) {
            return false;
        }
    }
    // The certificate and the key must come together or not at all, and --require-encryption needs
    // them. For example, "--tls-cert c.pem" on its own, or "--require-encryption" without TLS, is
    // refused.
    return !options.path.empty() && options.certificate.empty() == options.key.empty() &&
           !(settings.requireEncryption && options.certificate.empty());
}

int serve(const std::vector<std::string_view>& arguments) {
    ServeOptions options;
    if (!readServeOptions(arguments, options)) {
        return usage();
    }
    const std::string_view path = options.path;
    const std::string& host = options.host;
    tds::ServerSettings& settings = options.settings;
    if (!options.certificate.empty()) {
        try {
            // The TLS files are loaded before the database is opened and before any socket exists,
            // so a bad certificate or key fails with status 1 before anything listens.
            settings.tls = std::make_shared<tds::TlsContext>(options.certificate, options.key);
        } catch (const std::exception& failure) {
            tell(stderr, {failure.what(), "\n"});
            return kFailed;
        }
    }
    settings.databasePath = std::string(path);
    // Each statement gets the same time limit that exec uses.
    settings.statementSeconds = timeoutSeconds();
    // Called before the server is built or started, so that on Unix every thread the server starts
    // inherits the blocked signals, and only WaitForStopRequest receives Ctrl+C or SIGTERM.
    despachos::CatchStopRequests();
    std::unique_ptr<tds::TdsServer> server;
    try {
        // Only a suitedb::Error thrown while building the server counts as the database not
        // opening, which gives status 2. settings is moved here and not used afterwards.
        server = std::make_unique<tds::TdsServer>(std::move(settings));
    } catch (const suitedb::Error& failure) {
        tell(stderr, {failure.what(), "\n"});
        return kCannotOpen;
    }
    try {
        // Binding happens before start(), so a busy port or a refused address is reported with
        // status 1, before the ready line is printed.
        server->listen(host, options.port, options.allowRemote);
    } catch (const std::exception& failure) {
        tell(stderr, {failure.what(), "\n"});
        return kFailed;
    }
    if (!options.countsPath.empty()) {
        server->setCountsFile(options.countsPath);
    }
    try {
        server->start();
    } catch (const std::exception& failure) { // no thread to accept clients on
        tell(stderr, {"no se pudo iniciar el servidor: ", failure.what(), "\n"});
        return kFailed;
    }
    // port() reports the port actually bound, so with --listen HOST:0 the ready line shows the
    // free port that was taken. Standard output to a pipe is block-buffered, so the line is
    // flushed at once for whoever waits to read it.
    tell(stdout, {"Escuchando en ", host, ":", std::to_string(server->port()), "\n"});
    std::fflush(stdout);
    despachos::WaitForStopRequest();
    // Reached only after a stop request; the server is stopped before main returns 0.
    server->stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Both are set before anything is written, so the first output already has the signal
    // disposition and the stream modes these calls establish.
    despachos::TreatFileSizeLimitAsWriteError();
    despachos::WriteStandardStreamsUnchanged();
    // Only argv[1] is checked, so "despachos-db exec -h" is not taken as help and ends in usage()
    // instead.
    if (const auto answered = despachos::AnswerInfoOption(argc, argv, "despachos-db", kUsageText, true)) {
        return *answered;
    }
    // texts owns the converted strings, and arguments are views into them that stay valid for the
    // whole run of init, exec or serve.
    const std::vector<std::string> texts = despachos::CommandLineArguments(argc, argv);
    const std::vector<std::string_view> arguments(texts.begin(), texts.end());
    if (arguments.empty()) {
        return usage();
    }
    const std::string_view command = arguments.front();
    if (command == "init") {
        return init({arguments.begin() + 1, arguments.end()});
    }
    if (command == "serve") {
        return serve({arguments.begin() + 1, arguments.end()});
    }
    // exec takes exactly a path and one command text, so a command containing spaces must be
    // passed as a single quoted argument.
    if (command == "exec" && arguments.size() == 3) {
        return exec(arguments[1], arguments[2]);
    }
    return usage();
}
