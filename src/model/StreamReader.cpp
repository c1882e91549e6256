#include "model/StreamReader.hpp"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <istream>
#include <limits>
#include <memory>
#include <mutex>
#include <streambuf>
#include <thread>
#include <vector>

#include "model/RecordDecoder.hpp"

namespace kelda {

namespace {

using decoding::error_code;
using decoding::FailureTrail;
using decoding::IntegerForm;
using decoding::JsonKind;
using decoding::maximumDepth;
using simdjson::SUCCESS;

/// How much of the document is read at a time, and how many tokens and bytes of their text go over
/// to the decoder at once: enough to keep the two threads from waiting on each other at every token.
constexpr std::size_t chunkBytes = 64 * 1024;
constexpr std::size_t batchTokens = 4096;
constexpr std::size_t batchTextBytes = 64 * 1024;
constexpr std::size_t queuedBatches = 4;

enum class TokenKind : std::uint8_t {
    objectStart,
    objectEnd,
    arrayStart,
    arrayEnd,
    key,
    string,
    integer,
    unsignedInteger,
    real,
    boolean,
    null,
    /// Past the last token of a document the parser read to its end and found valid.
    finished,
    /// Past the last token before the parser found the document invalid.
    fault,
};

/// One event of the parser's. A key's or a string's text lies in its batch.
struct Token {
    TokenKind kind = TokenKind::fault;
    bool flag = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0;
    std::size_t textStart = 0;
    std::size_t textSize = 0;
};

/// Tokens on their way from the parsing thread to the decoding one.
struct TokenBatch {
    std::vector<Token> tokens;
    std::string texts;

    std::string_view text(const Token& token) const {
        return std::string_view(texts).substr(token.textStart, token.textSize);
    }
};

/// The batches between the two threads: a few at most, the parser waiting for the decoder, so
/// that what is held stays the same whatever the document's size.
class TokenQueue {
public:
    /// Hands `batch` over; false once the decoder wants no more.
    bool push(std::unique_ptr<TokenBatch> batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return batches_.size() < queuedBatches || stopped_; });
        if (stopped_) return false;
        batches_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }

    /// Says that the parser is done, and whether it found the document valid JSON to its end.
    void end(bool valid) {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        valid_ = valid;
        changed_.notify_all();
    }

    /// The next batch; nothing once the parser is done and its batches taken, `valid` then saying
    /// how it ended.
    std::unique_ptr<TokenBatch> pop(bool& valid) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !batches_.empty() || ended_; });
        valid = valid_;
        if (batches_.empty()) return nullptr;
        auto batch = std::move(batches_.front());
        batches_.pop_front();
        changed_.notify_all();
        return batch;
    }

    /// Tells the parser to stop: the decoder is done, whether the document was read to its end or not.
    void stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<TokenBatch>> batches_;
    bool stopped_ = false;
    bool ended_ = false;
    bool valid_ = false;
};

/// Turns the parser's events into batches of tokens.
class TokenWriter final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TokenWriter(TokenQueue& queue) : queue_(queue) {}

    bool null() override { return add({.kind = TokenKind::null}); }
    bool boolean(bool value) override { return add({.kind = TokenKind::boolean, .flag = value}); }
    bool number_integer(number_integer_t value) override { return add({.kind = TokenKind::integer, .integer = value}); }
    bool number_unsigned(number_unsigned_t value) override {
        return add({.kind = TokenKind::unsignedInteger, .unsignedInteger = value});
    }
    bool number_float(number_float_t value, const string_t& /*literal*/) override {
        return add({.kind = TokenKind::real, .real = value});
    }
    bool string(string_t& value) override { return addText(TokenKind::string, value); }
    bool binary(binary_t& /*value*/) override { return false; }  // never met in JSON text
    bool start_object(std::size_t /*elements*/) override { return add({.kind = TokenKind::objectStart}); }
    bool key(string_t& value) override { return addText(TokenKind::key, value); }
    bool end_object() override { return add({.kind = TokenKind::objectEnd}); }
    bool start_array(std::size_t /*elements*/) override { return add({.kind = TokenKind::arrayStart}); }
    bool end_array() override { return add({.kind = TokenKind::arrayEnd}); }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::json::exception& /*error*/) override {
        return false;
    }

    /// Hands over the tokens not handed over yet; false when the decoder wants no more.
    bool flush() { return batch_->tokens.empty() || handOver(); }

private:
    bool add(const Token& token) {
        batch_->tokens.push_back(token);
        return (batch_->tokens.size() < batchTokens && batch_->texts.size() < batchTextBytes) || handOver();
    }

    bool addText(TokenKind kind, std::string_view text) {
        const std::size_t start = batch_->texts.size();
        batch_->texts.append(text);
        return add({.kind = kind, .textStart = start, .textSize = text.size()});
    }

    bool handOver() {
        if (!queue_.push(std::move(batch_))) return false;
        batch_ = std::make_unique<TokenBatch>();
        return true;
    }

    TokenQueue& queue_;
    std::unique_ptr<TokenBatch> batch_ = std::make_unique<TokenBatch>();
};

/// The document's bytes as the parser reads them, a piece at a time. The parser takes a NUL byte for
/// the end of its input; no JSON text holds one, so one makes the document invalid.
class ChunkBuffer final : public std::streambuf {
public:
    explicit ChunkBuffer(const ByteSource& source) : source_(source), chunk_(chunkBytes) {}

    bool heldNul() const { return heldNul_; }

protected:
    int_type underflow() override {
        if (heldNul_) return traits_type::eof();
        const std::size_t size = source_(chunk_);
        if (size == 0) return traits_type::eof();
        if (std::memchr(chunk_.data(), '\0', size) != nullptr) {
            heldNul_ = true;
            return traits_type::eof();
        }
        setg(chunk_.data(), chunk_.data(), chunk_.data() + size);
        return traits_type::to_int_type(chunk_.front());
    }

private:
    const ByteSource& source_;
    std::vector<char> chunk_;
    bool heldNul_ = false;
};

/// Parses the document in `bytes`, handing its tokens to `queue`, then says how it ended.
void parse(ChunkBuffer& bytes, TokenQueue& queue) {
    bool valid = false;
    try {
        // The parser would skip a byte-order mark, which no JSON text starts with.
        if (bytes.sgetc() != std::char_traits<char>::to_int_type('\xEF')) {
            std::istream stream(&bytes);
            TokenWriter writer(queue);
            valid = nlohmann::json::sax_parse(stream, &writer) && !bytes.heldNul() && writer.flush();
        }
    } catch (...) {
        // Out of memory: the document is not read, as when it is invalid.
        valid = false;
    }
    queue.end(valid);
}

/// The tokens as the decoder asks for them, one after the other.
class TokenReader {
public:
    explicit TokenReader(TokenQueue& queue) : queue_(queue) {}

    /// The next token; once they run out, `finished` or `fault` as often as asked.
    const Token& next() {
        while (!batch_ || position_ >= batch_->tokens.size()) {
            if (ended_) return last_;
            bool valid = false;
            batch_ = queue_.pop(valid);
            position_ = 0;
            if (!batch_) {
                ended_ = true;
                last_.kind = valid ? TokenKind::finished : TokenKind::fault;
            }
        }
        return batch_->tokens[position_++];
    }

    /// The text of `token`, the last one read.
    std::string_view text(const Token& token) const { return batch_->text(token); }

private:
    TokenQueue& queue_;
    std::unique_ptr<TokenBatch> batch_;
    std::size_t position_ = 0;
    bool ended_ = false;
    Token last_;
};

class StreamValue;

/// The members of an object, read in order; each must be read before the next is asked for.
class StreamMembers {
public:
    StreamMembers() = default;
    explicit StreamMembers(TokenReader& tokens) : tokens_(&tokens) {}
    error_code next(bool& found, std::string_view& key, StreamValue& value);

private:
    TokenReader* tokens_ = nullptr;
    std::string key_;
};

/// The elements of an array, read in order; each must be read before the next is asked for.
class StreamElements {
public:
    StreamElements() = default;
    explicit StreamElements(TokenReader& tokens) : tokens_(&tokens) {}
    /// Not known before the array is read; its list grows as it goes.
    std::size_t sizeHint() const { return 0; }
    error_code next(bool& found, StreamValue& value);

private:
    TokenReader* tokens_ = nullptr;
};

/// A value as the parser met it: a scalar whole, a container by its opening token. The parser has
/// checked the scalar already; what it refused shows as the token after the last valid one.
class StreamValue {
public:
    using Members = StreamMembers;
    using Elements = StreamElements;

    StreamValue() = default;
    StreamValue(TokenReader& tokens, const Token& token) : tokens_(&tokens), token_(token) {}

    error_code kind(JsonKind& kind) const {
        switch (token_.kind) {
            case TokenKind::objectStart: kind = JsonKind::object; return SUCCESS;
            case TokenKind::arrayStart: kind = JsonKind::array; return SUCCESS;
            case TokenKind::string: kind = JsonKind::string; return SUCCESS;
            case TokenKind::integer:
            case TokenKind::unsignedInteger:
            case TokenKind::real: kind = JsonKind::number; return SUCCESS;
            case TokenKind::boolean: kind = JsonKind::boolean; return SUCCESS;
            case TokenKind::null: kind = JsonKind::null; return SUCCESS;
            default: return simdjson::TAPE_ERROR;
        }
    }
    error_code null() const { return token_.kind == TokenKind::null ? SUCCESS : simdjson::N_ATOM_ERROR; }
    error_code integer(std::int64_t& number, IntegerForm& form) const {
        form = IntegerForm::integer;
        if (token_.kind == TokenKind::integer) {
            number = token_.integer;
        } else if (token_.kind == TokenKind::unsignedInteger &&
                   token_.unsignedInteger <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            // The parser reads every integer without a sign as unsigned.
            number = static_cast<std::int64_t>(token_.unsignedInteger);
        } else {
            // Integers past 64 bits come as doubles, like numbers with a fraction or an exponent.
            form = token_.kind == TokenKind::unsignedInteger ? IntegerForm::outOfRange : IntegerForm::nonInteger;
        }
        return SUCCESS;
    }
    error_code real(double& number) const {
        switch (token_.kind) {
            case TokenKind::integer: number = static_cast<double>(token_.integer); return SUCCESS;
            case TokenKind::unsignedInteger: number = static_cast<double>(token_.unsignedInteger); return SUCCESS;
            case TokenKind::real: number = token_.real; return SUCCESS;
            default: return simdjson::INCORRECT_TYPE;
        }
    }
    error_code boolean(bool& flag) const {
        flag = token_.flag;
        return token_.kind == TokenKind::boolean ? SUCCESS : simdjson::INCORRECT_TYPE;
    }
    error_code text(std::string_view& text) const {
        if (token_.kind != TokenKind::string) return simdjson::INCORRECT_TYPE;
        text = tokens_->text(token_);
        return SUCCESS;
    }
    error_code members(StreamMembers& members) const {
        members = StreamMembers(*tokens_);
        return token_.kind == TokenKind::objectStart ? SUCCESS : simdjson::INCORRECT_TYPE;
    }
    error_code elements(StreamElements& elements, bool /*counted*/ = false) const {
        elements = StreamElements(*tokens_);
        return token_.kind == TokenKind::arrayStart ? SUCCESS : simdjson::INCORRECT_TYPE;
    }

    /// Reads an ignored value to its end, refusing it nested deeper than the limit; `depth` counts
    /// this value.
    error_code skip(int depth) const {
        if (token_.kind != TokenKind::objectStart && token_.kind != TokenKind::arrayStart) {
            JsonKind ignored{};
            return kind(ignored);
        }
        if (depth > maximumDepth) return simdjson::DEPTH_ERROR;
        for (int open = 1; open > 0;) {
            switch (tokens_->next().kind) {
                case TokenKind::objectStart:
                case TokenKind::arrayStart:
                    if (depth + open > maximumDepth) return simdjson::DEPTH_ERROR;
                    ++open;
                    break;
                case TokenKind::objectEnd:
                case TokenKind::arrayEnd: --open; break;
                case TokenKind::finished:
                case TokenKind::fault: return simdjson::TAPE_ERROR;
                default: break;
            }
        }
        return SUCCESS;
    }

private:
    TokenReader* tokens_ = nullptr;
    Token token_;
};

error_code StreamMembers::next(bool& found, std::string_view& key, StreamValue& value) {
    const Token& token = tokens_->next();
    found = token.kind == TokenKind::key;
    if (token.kind == TokenKind::objectEnd) return SUCCESS;
    if (!found) return simdjson::TAPE_ERROR;
    // Copied, since reading the value may let go of the batch it lies in, and a failure's path names it.
    key_.assign(tokens_->text(token));
    key = key_;
    value = StreamValue(*tokens_, tokens_->next());
    return SUCCESS;
}

error_code StreamElements::next(bool& found, StreamValue& value) {
    const Token& token = tokens_->next();
    found = token.kind != TokenKind::arrayEnd;
    if (found) value = StreamValue(*tokens_, token);
    return SUCCESS;
}

/// Stops the parser and waits for it, whichever way the decoding ends, so that it reads no more.
class StoppedParser {
public:
    StoppedParser(TokenQueue& queue, std::thread& thread) : queue_(queue), thread_(thread) {}
    StoppedParser(const StoppedParser&) = delete;
    StoppedParser& operator=(const StoppedParser&) = delete;
    ~StoppedParser() {
        queue_.stop();
        thread_.join();
    }

private:
    TokenQueue& queue_;
    std::thread& thread_;
};

}  // namespace

DecodeResult decodeStreaming(const ByteSource& source, const KeptItems& kept) {
    ChunkBuffer bytes(source);
    TokenQueue queue;
    std::thread parser([&] { parse(bytes, queue); });
    const StoppedParser stopped(queue, parser);

    FailureTrail trail;
    TokenReader tokens(queue);
    Snapshot snapshot;
    StreamValue root(tokens, tokens.next());
    if (!decoding::Decoder<StreamValue>(trail, kept).decodeRecord(root, snapshot, 1)) return std::move(trail).failure();
    // The parser reads on to the end of the input, refusing anything after the top-level object.
    if (tokens.next().kind != TokenKind::finished) {
        trail.reject(simdjson::TRAILING_CONTENT);
        return std::move(trail).failure();
    }
    return snapshot;
}

}  // namespace kelda
