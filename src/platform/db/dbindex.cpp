#include "platform/db/dbindex.h"

#include <sys/vfs.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "platform/base/codepage.h"
#include "platform/base/date.h"
#include "platform/db/bytebuffer.h"
#include "platform/db/dbffile.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "platform/db/numbertext.h"

namespace vz::db {

namespace {

// Whether the file lies on a local file system, where every process reads through one page
// cache: a change counter read there without the lock is current. Network clients keep caches
// of their own that only the lock brings up to date, so unknown file systems count as remote.
bool onLocalDisk(const QString& path) {
  struct statfs fs = {};
  if (::statfs(QFile::encodeName(path).constData(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2/3/4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x794C7630:  // overlayfs
      return true;
    default:
      return false;
  }
}

[[noreturn]] void fail(int genCode, int osCode, const QString& description, const QString& fileName = {}) {
  ErrorInfo e = makeError(genCode, osCode, description, QString(), fileName);
  e.canRetry = genCode == gencode::kLock;
  e.canDefault = true;
  throw VzError(std::move(e));
}

// Evaluates an expression and throws its failure.
Value evaluate(const Expression& expression, const RecordContext& record) {
  ErrorInfo e;
  e.genCode = 0;
  Value v = expression.evaluate(record, &e);
  if (e.genCode != 0) throw VzError(std::move(e));
  return v;
}

bool included(const Expression& forCondition, const RecordContext& record) {
  if (!forCondition.isValid()) return true;
  const Value v = evaluate(forCondition, record);
  return v.isLogic() && v.toLogic();
}

QByteArray keyFromValue(const Value& v, CdxKeyType type, int length, CodePage cp, const QString& tag) {
  if (cdxKeyTypeOf(v) != type)
    fail(gencode::kDataType, 0, QStringLiteral("Der Schlüssel passt nicht zum Typ der Ordnung %1").arg(tag));
  return cdxKeyOf(v, length, cp);
}

Expression parse(const QString& text, const QString& what) {
  Expression e = Expression::parse(text);
  if (!e.isValid()) {
    ErrorInfo info = makeError(dbcode::kSyntax, 0, QStringLiteral("%1: %2").arg(what, e.error()), QString());
    info.arg = text;
    throw VzError(std::move(info));
  }
  return e;
}

// Bytes that a code page decodes and encodes back to themselves: a character key made of them
// is the field's own bytes.
const std::array<bool, 256>& roundTrips(CodePage cp) {
  static const auto make = [](CodePage c) {
    std::array<bool, 256> ok{};
    for (int b = 0; b < 256; ++b) {
      const QChar ch(toUnicode(c, static_cast<unsigned char>(b)));
      const QByteArray back = encode(c, QStringView(&ch, 1));
      ok[static_cast<std::size_t>(b)] = back.size() == 1 && static_cast<unsigned char>(back[0]) == b;
    }
    return ok;
  };
  static const std::array<bool, 256> ansi = make(CodePage::Ansi);
  static const std::array<bool, 256> oem = make(CodePage::Oem);
  return cp == CodePage::Oem ? oem : ansi;
}

// Whether every byte of the code page comes back as itself (then keys need no check).
bool everyByteRoundTrips(CodePage cp) {
  static const auto all = [](CodePage c) {
    const auto& ok = roundTrips(c);
    return std::all_of(ok.begin(), ok.end(), [](bool b) { return b; });
  };
  static const bool ansi = all(CodePage::Ansi);
  static const bool oem = all(CodePage::Oem);
  return cp == CodePage::Oem ? oem : ansi;
}

// Reads the few key expression forms that planDirectKey serves, without a regular expression
// (building a key stays clear of the regular expression engine and its memory).
class KeyTextReader {
 public:
  explicit KeyTextReader(QStringView text) : m_text(text) {}
  void blanks() {
    while (m_pos < m_text.size() && isBlank(m_text[m_pos].unicode())) ++m_pos;
  }
  // A name: a letter or "_", then letters, digits and "_" (ASCII).
  bool name(QStringView& out) {
    blanks();
    const qsizetype start = m_pos;
    while (m_pos < m_text.size()) {
      const char16_t c = m_text[m_pos].unicode();
      const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
      if (!letter && !(m_pos > start && c >= u'0' && c <= u'9')) break;
      ++m_pos;
    }
    out = m_text.sliced(start, m_pos - start);
    return m_pos > start;
  }
  // A word in any case, such as a function name.
  bool word(QLatin1StringView w) {
    QStringView n;
    const qsizetype start = m_pos;
    if (name(n) && n.compare(w, Qt::CaseInsensitive) == 0) return true;
    m_pos = start;
    return false;
  }
  bool symbol(char16_t c) {
    blanks();
    if (m_pos >= m_text.size() || m_text[m_pos].unicode() != c) return false;
    ++m_pos;
    return true;
  }
  // Decimal digits; a number too large for an int reads as 0.
  bool number(int& out) {
    blanks();
    const qsizetype start = m_pos;
    long long v = 0;
    while (m_pos < m_text.size() && m_text[m_pos].unicode() >= u'0' && m_text[m_pos].unicode() <= u'9') {
      v = std::min<long long>(v * 10 + (m_text[m_pos].unicode() - u'0'), 1LL << 40);
      ++m_pos;
    }
    out = v > std::numeric_limits<int>::max() ? 0 : static_cast<int>(v);
    return m_pos > start;
  }
  bool end() {
    blanks();
    return m_pos == m_text.size();
  }

 private:
  static bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
  QStringView m_text;
  qsizetype m_pos = 0;
};

}  // namespace

// Key expressions that are a field, or SUBSTR of a character field, are read straight from the
// record image: the same key the expression gives, without decoding and encoding the text.
IndexSet::DirectKey IndexSet::planDirectKey(const QString& keyText, CdxKeyType type, int keyLength) const {
  DirectKey plan;
  QStringView name;
  if (KeyTextReader r(keyText); r.word(QLatin1StringView("CTOD")) && r.symbol(u'(')) {
    if (!r.name(name) || !r.symbol(u')') || !r.end()) return plan;
    const int field = m_file.fieldIndex(name);
    if (type == CdxKeyType::Date && field >= 0 && m_file.fields()[field].def.type == QLatin1Char('C') &&
        m_file.fields()[field].def.length <= 64) {
      plan.kind = DirectKey::Kind::Ctod;
      plan.offset = m_file.fields()[field].offset;
      plan.length = m_file.fields()[field].def.length;
    }
    return plan;
  }
  int start = 1;
  int length = -1;
  if (KeyTextReader r(keyText); r.word(QLatin1StringView("SUBSTR")) && r.symbol(u'(')) {
    if (!r.name(name) || !r.symbol(u',') || !r.number(start) || !r.symbol(u',') || !r.number(length) ||
        !r.symbol(u')') || !r.end())
      return plan;
  } else if (KeyTextReader p(keyText); !p.name(name) || !p.end()) {
    return plan;
  }
  const int field = m_file.fieldIndex(name);
  if (field < 0) return plan;
  const DbfFile::Field& f = m_file.fields()[field];
  const QChar ftype = f.def.type;
  if (ftype == QLatin1Char('C') && type == CdxKeyType::Character) {
    if (start < 1 || start > f.def.length) return plan;
    const int take = length < 0 ? f.def.length : std::min(length, f.def.length - start + 1);
    if (take < 1 || take != keyLength) return plan;
    plan.kind = DirectKey::Kind::Bytes;
    plan.offset = f.offset + start - 1;
    plan.length = take;
  } else if (ftype == QLatin1Char('N') && type == CdxKeyType::Numeric && length < 0) {
    plan.kind = DirectKey::Kind::Number;
    plan.offset = f.offset;
    plan.length = f.def.length;
  }
  return plan;
}

bool IndexSet::directKey(const DirectKey& plan, const char* image, QByteArray& key) const {
  switch (plan.kind) {
    case DirectKey::Kind::None:
      return false;
    case DirectKey::Kind::Bytes: {
      const char* p = image + plan.offset;
      if (!everyByteRoundTrips(m_file.codePage())) {
        const auto& ok = roundTrips(m_file.codePage());
        for (int i = 0; i < plan.length; ++i)
          if (!ok[static_cast<unsigned char>(p[i])]) return false;
      }
      key.resize(plan.length);  // the caller's buffer, kept from key to key
      std::memcpy(key.data(), p, static_cast<std::size_t>(plan.length));
      return true;
    }
    case DirectKey::Kind::Number:
      key.resize(kCdxNumericKeyLength);  // written in place: no allocation per key
      cdxPutNumericKey(parseNumber(image + plan.offset, plan.length), key.data());
      return true;
    case DirectKey::Kind::Ctod: {
      // The field's text as the expression would see it, without building a string (both code
      // pages keep ASCII as it is).
      char16_t text[64];  // not zero-filled: every character used is written
      const char* p = image + plan.offset;
      for (int i = 0; i < plan.length; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        text[i] = b < 0x80 ? char16_t(b) : toUnicode(m_file.codePage(), b);
      }
      key.resize(kCdxNumericKeyLength);
      cdxPutNumericKey(static_cast<double>(ctod(QStringView(text, plan.length)).julian()), key.data());
      return true;
    }
  }
  return false;
}

namespace {

// The keys of a new tag, record by record, through the table's block cache.
class TableKeySource : public CdxKeySource {
 public:
  TableKeySource(IndexSet& set, const CdxTagInfo& info, const Expression& key, const Expression& forCondition,
                 IndexSet::DirectKey direct)
      : m_set(set),
        m_info(info),
        m_key(key),
        m_for(forCondition),
        m_direct(direct),
        m_count(set.table().refreshCount()) {}
  std::uint32_t recordCount() override { return m_count; }
  bool keyOf(std::uint32_t recno, QByteArray& key) override {
    const char* image = m_set.table().record(recno, DbfFile::Access::Sweep);
    if (!image)
      fail(gencode::kRead, 0, QStringLiteral("Datensatz %1 kann nicht gelesen werden").arg(recno),
           m_set.table().path());
    const RecordView record(m_set.server(), QByteArrayView(image, m_set.table().recordLength()), recno);
    if (!included(m_for, record)) return false;
    if (m_set.directKey(m_direct, image, key)) return true;
    key =
        keyFromValue(evaluate(m_key, record), m_info.keyType, m_info.keyLength, m_set.table().codePage(), m_info.name);
    return true;
  }
  void scanned() override { m_set.table().releaseBlock(); }

 private:
  IndexSet& m_set;
  const CdxTagInfo& m_info;
  const Expression& m_key;
  const Expression& m_for;
  IndexSet::DirectKey m_direct;
  std::uint32_t m_count;
};

}  // namespace

// -------------------------------------------------------------------------------------------
// IndexSet

IndexSet::IndexSet(DbServer& server, DbfFile& file)
    : m_server(server), m_file(file), m_lockFreeReads(!file.exclusive() && onLocalDisk(file.path())) {}

IndexSet::~IndexSet() { closeAll(); }

std::unique_ptr<CdxFile> IndexSet::openFile(const QString& path, bool create) {
  auto types = [this](const CdxTagInfo& info) { return resolveType(info); };
  const bool shared = !m_file.exclusive();
  std::unique_ptr<CdxFile> file =
      create ? CdxFile::create(path, types, shared)
             : CdxFile::open(path, m_file.readOnly() ? CdxFile::Access::ReadOnly : CdxFile::Access::ReadWrite, types,
                             shared);
  file->setLockEpoch(&m_lockEpoch);
  return file;
}

int IndexSet::openBag(const QString& path) {
  if (const int bag = bagOf(path); bag >= 0) return bag;
  ReadGuard guard(*this);
  m_bags.push_back(Bag{path, openFile(path, false)});
  return bagCount() - 1;
}

int IndexSet::openOrCreateBag(const QString& path) {
  if (const int bag = bagOf(path); bag >= 0) return bag;
  std::unique_ptr<CdxFile> file;
  if (QFileInfo::exists(path)) {
    try {
      file = openFile(path, false);
    } catch (const VzError& e) {
      // A damaged or foreign file, or one whose keys do not fit the table, is built anew; a file
      // that cannot be read at all (no right to it) stands.
      if (e.info().genCode == gencode::kOpen || e.info().genCode == gencode::kRead) throw;
    }
  }
  if (!file) file = openFile(path, true);
  m_bags.push_back(Bag{path, std::move(file)});
  return bagCount() - 1;
}

void IndexSet::closeAll() {
  if (m_order) {
    m_order.reset();
  }
  m_compiled.clear();
  for (Bag& b : m_bags) {
    try {
      b.file->close();
    } catch (const VzError&) {
    }
  }
  m_bags.clear();
}

void IndexSet::dropBag(int bag) {
  if (bag < 0 || bag >= bagCount()) return;
  if (m_order && bagOf(m_order->tag()) == bag) {
    m_order.reset();
    m_server.setNavigationOrder(nullptr);
  }
  Bag& b = m_bags[static_cast<std::size_t>(bag)];
  for (auto it = m_compiled.begin(); it != m_compiled.end();)
    it = &it->first->file() == b.file.get() ? m_compiled.erase(it) : std::next(it);
  try {
    b.file->close();
  } catch (const VzError&) {
  }
  m_bags.erase(m_bags.begin() + bag);
}

int IndexSet::bagOf(const QString& path) const {
  for (int i = 0; i < bagCount(); ++i)
    if (m_bags[static_cast<std::size_t>(i)].path == path) return i;
  return -1;
}

int IndexSet::bagOf(const CdxTag& tag) const {
  for (int i = 0; i < bagCount(); ++i)
    if (m_bags[static_cast<std::size_t>(i)].file.get() == &tag.file()) return i;
  return -1;
}

int IndexSet::orderCount() {
  int n = 0;
  for (Bag& b : m_bags) n += b.file->tagCount();
  return n;
}

CdxTag* IndexSet::tagAt(int number) {
  if (number < 1) return nullptr;
  for (Bag& b : m_bags) {
    const int count = b.file->tagCount();
    if (number <= count) return b.file->tag(number - 1);
    number -= count;
  }
  return nullptr;
}

CdxTag* IndexSet::tagNamed(const QString& name, int bag) {
  if (bag >= 0 && bag < bagCount()) return m_bags[static_cast<std::size_t>(bag)].file->tag(QStringView(name));
  for (Bag& b : m_bags)
    if (CdxTag* t = b.file->tag(QStringView(name))) return t;
  return nullptr;
}

int IndexSet::numberOf(const CdxTag& tag) {
  int base = 0;
  for (Bag& b : m_bags) {
    const int count = b.file->tagCount();
    if (b.file.get() == &tag.file()) {
      for (int i = 0; i < count; ++i)
        if (b.file->tag(i) == &tag) return base + i + 1;
      return 0;
    }
    base += count;
  }
  return 0;
}

// The file does not record a key's type: the key expression tells it, evaluated once on a
// blank record. A tag whose expression does not fit the table makes the file unusable here.
CdxKeyType IndexSet::resolveType(const CdxTagInfo& info) {
  const Expression key = parse(info.keyExpression, QStringLiteral("Schlüssel der Ordnung %1").arg(info.name));
  const QByteArray blank = m_file.blankRecord();
  const RecordView record(m_server, blank, 0);
  ErrorInfo e;
  e.genCode = 0;
  const Value v = key.evaluate(record, &e);
  if (e.genCode != 0) {
    e.description =
        QStringLiteral("Der Schlüssel der Ordnung %1 passt nicht zur Tabelle: %2").arg(info.name, e.description);
    throw VzError(std::move(e));
  }
  return cdxKeyTypeOf(v);
}

// Which bytes of a record the key and condition read, from the names in their text: every field
// named, the deletion flag for DELETED(); any name that is neither a field nor a function of the
// expression language (a program function, an alias) makes it "any byte".
void IndexSet::analyse(Compiled& c) const {
  static const QStringList kPure = {
      QStringLiteral("UPPER"), QStringLiteral("LOWER"),   QStringLiteral("TRIM"),    QStringLiteral("RTRIM"),
      QStringLiteral("LTRIM"), QStringLiteral("ALLTRIM"), QStringLiteral("SUBSTR"),  QStringLiteral("LEFT"),
      QStringLiteral("RIGHT"), QStringLiteral("STR"),     QStringLiteral("VAL"),     QStringLiteral("CTOD"),
      QStringLiteral("DTOC"),  QStringLiteral("DTOS"),    QStringLiteral("STOD"),    QStringLiteral("YEAR"),
      QStringLiteral("MONTH"), QStringLiteral("DAY"),     QStringLiteral("EMPTY"),   QStringLiteral("IIF"),
      QStringLiteral("PADL"),  QStringLiteral("PADR"),    QStringLiteral("STRZERO"), QStringLiteral("AT"),
      QStringLiteral("LEN"),   QStringLiteral("ROUND"),   QStringLiteral("INT"),     QStringLiteral("ABS")};
  c.reads.clear();
  c.anyBytes = false;
  c.usesRecno = false;
  for (const QString& text : {c.keyText, c.forText}) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
      const QChar ch = text[i];
      if (ch == u'\'' || ch == u'"') {
        const qsizetype end = text.indexOf(ch, i + 1);
        i = end < 0 ? n : end + 1;
        continue;
      }
      if (ch.isDigit()) {
        while (i < n && (text[i].isLetterOrNumber() || text[i] == u'_')) ++i;
        continue;
      }
      if (!ch.isLetter() && ch != u'_') {
        ++i;
        continue;
      }
      const qsizetype start = i;
      while (i < n && (text[i].isLetterOrNumber() || text[i] == u'_')) ++i;
      const QString name = text.mid(start, i - start).toUpper();
      // .T. .F. .AND. .OR. .NOT.
      if (start > 0 && text[start - 1] == u'.' && i < n && text[i] == u'.') continue;
      qsizetype j = i;
      while (j < n && text[j].isSpace()) ++j;
      if (j < n && text[j] == u'(') {
        if (name == QLatin1String("RECNO") || name == QLatin1String("DATE")) {
          c.usesRecno = c.usesRecno || name == QLatin1String("RECNO");
          c.anyBytes = c.anyBytes || name == QLatin1String("DATE");  // changes by itself: never cached
        } else if (name == QLatin1String("DELETED")) {
          c.reads.emplace_back(0, 1);
        } else if (!kPure.contains(name)) {
          c.anyBytes = true;
        }
        continue;
      }
      const int field = m_file.fieldIndex(name);
      if (field < 0) {
        c.anyBytes = true;
        continue;
      }
      const DbfFile::Field& f = m_file.fields()[field];
      c.reads.emplace_back(f.offset, f.offset + f.def.length);
    }
  }
  if (c.anyBytes) c.usesRecno = true;
}

bool IndexSet::changeNeeded(const Compiled& c, int first, int last) const {
  if (c.anyBytes) return true;
  for (const auto& [from, to] : c.reads)
    if (first < to && last >= from) return true;
  return false;
}

IndexSet::Compiled& IndexSet::compiled(CdxTag& tag) {
  const CdxTagInfo& info = tag.info();
  auto it = m_compiled.find(&tag);
  if (it != m_compiled.end() && it->second.keyText == info.keyExpression && it->second.forText == info.forExpression)
    return it->second;
  Compiled c;
  c.keyText = info.keyExpression;
  c.forText = info.forExpression;
  c.key = parse(info.keyExpression, QStringLiteral("Schlüssel der Ordnung %1").arg(info.name));
  if (!info.forExpression.trimmed().isEmpty())
    c.forCondition = parse(info.forExpression, QStringLiteral("Bedingung der Ordnung %1").arg(info.name));
  analyse(c);
  c.direct = planDirectKey(info.keyExpression, tag.keyType(), tag.keyLength());
  return m_compiled[&tag] = std::move(c);
}

std::optional<QByteArray> IndexSet::keyOf(CdxTag& tag, const RecordContext& record, bool applyFor) {
  const Compiled& c = compiled(tag);
  if (applyFor && !included(c.forCondition, record)) return std::nullopt;
  return keyFromValue(evaluate(c.key, record), tag.keyType(), tag.keyLength(), m_file.codePage(), tag.name());
}

QByteArray IndexSet::seekKey(CdxTag& tag, const Value& value) const {
  const CdxKeyType type = cdxKeyTypeOf(value);
  if (type != tag.keyType() || value.isNil())
    fail(gencode::kDataType, 0,
         QStringLiteral("Der Suchwert %1 passt nicht zur Ordnung %2").arg(value.display(), tag.name()));
  if (type != CdxKeyType::Character) return cdxKeyOf(value, tag.keyLength());
  // A partial key: as long as the value, at most the key's length.
  QByteArray key =
      value.isLogic() ? QByteArray(value.toLogic() ? "T" : "F") : encode(m_file.codePage(), value.toString());
  if (key.size() > tag.keyLength()) key.truncate(tag.keyLength());
  return key;
}

CdxTag* IndexSet::buildTag(CdxFile& file, const CdxTagInfo& info, const Expression& key, const Expression& forCondition,
                           const CdxProgress& progress) {
  // Every record the index will name must be in the file with its count first: a crash
  // during the build must not leave entries behind the last record.
  ErrorInfo pending;
  if (!m_file.writePending(pending)) throw VzError(pending);
  TableKeySource source(*this, info, key, forCondition,
                        planDirectKey(info.keyExpression, info.keyType, info.keyLength));
  CdxTag* tag = file.createTag(info, source, progress);
  if (tag) m_compiled.erase(tag);
  return tag;
}

CdxTag* IndexSet::createTag(int bag, const Build& build) {
  CdxTagInfo info;
  info.name = build.tag.trimmed().toUpper();
  info.keyExpression = build.key.trimmed();
  info.forExpression = build.forCondition.trimmed();
  info.descending = build.descending;
  info.unique = build.unique;
  const Expression key = parse(info.keyExpression, QStringLiteral("Schlüssel der Ordnung %1").arg(info.name));
  Expression forCondition;
  if (!info.forExpression.isEmpty())
    forCondition = parse(info.forExpression, QStringLiteral("Bedingung der Ordnung %1").arg(info.name));

  // Type and length from the key of a blank record.
  const QByteArray blank = m_file.blankRecord();
  const RecordView record(m_server, blank, 0);
  ErrorInfo e;
  if (!key.check(record, &e) || (forCondition.isValid() && !forCondition.check(record, &e))) throw VzError(e);
  const Value v = key.evaluate(record);
  info.keyType = cdxKeyTypeOf(v);
  if (info.keyType == CdxKeyType::Character)
    info.keyLength = v.isLogic() ? 1 : static_cast<int>(encode(m_file.codePage(), v.toString()).size());
  else
    info.keyLength = kCdxNumericKeyLength;
  if (info.keyLength < 1 || info.keyLength > kCdxMaxKeyLength)
    fail(gencode::kBadArgument, 0,
         QStringLiteral("Der Schlüssel der Ordnung %1 ist %2 Zeichen lang (erlaubt: 1 bis %3)")
             .arg(info.name)
             .arg(info.keyLength)
             .arg(kCdxMaxKeyLength));
  const CdxProgress progress{build.step, build.progress};
  return buildTag(bagFile(bag), info, key, forCondition, progress);
}

void IndexSet::rebuildAll() {
  for (Bag& b : m_bags) {
    const QList<CdxTagInfo> infos = b.file->tagInfos();
    b.file->zap();
    for (const CdxTagInfo& info : infos) {
      CdxTag* tag = b.file->tag(QStringView(info.name));
      const Compiled& c = compiled(*tag);
      const Expression key = c.key;
      const Expression forCondition = c.forCondition;
      buildTag(*b.file, info, key, forCondition, {});
    }
  }
}

namespace {

std::uint64_t mixBits(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The 128-bit product of two words folded into one.
std::uint64_t foldedProduct(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
}

// The secret words of one check, drawn afresh each time.
struct EntryHashKey {
  std::uint64_t start;
  std::uint64_t word;    // odd: multiplies every eight key bytes
  std::uint64_t record;  // enters with the record number
};

EntryHashKey entryHashKey(std::uint64_t seed) {
  const std::uint64_t a = mixBits(seed + 0x9E3779B97F4A7C15ull);
  const std::uint64_t b = mixBits(a + 0x9E3779B97F4A7C15ull);
  return {seed, b | 1u, mixBits(b + 0x9E3779B97F4A7C15ull)};
}

// A keyed hash of one (key, record) pair; the sums over entries and over records agree only
// when both hold the same pairs (secret words fresh for each check, so no file can be made to
// agree). The key goes in eight bytes at a time through a product with a secret word, the
// record number at the end through another: a few nanoseconds an entry.
std::uint64_t entryHash(const char* key, int length, std::uint32_t recno, const EntryHashKey& k) {
  std::uint64_t h = k.start ^ static_cast<std::uint64_t>(length);
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, key + i, sizeof w);
    h = foldedProduct(h ^ w, k.word);
  }
  if (i < length) {
    std::uint64_t w = 0;
    std::memcpy(&w, key + i, static_cast<std::size_t>(length - i));
    h = foldedProduct(h ^ w, k.word);
  }
  h = foldedProduct(h ^ k.start, k.record ^ recno);
  return mixBits(h);
}

}  // namespace

// The entries are walked once (leaf by leaf) and the table is read once in record order; the
// keys are compared through the sums of their hashes, so the check reads both files in order
// and needs one bit per record beside them.
std::optional<QString> IndexSet::damage(CdxTag& tag) {
  const Compiled& c = compiled(tag);
  const std::uint32_t count = m_file.refreshCount();
  const int length = tag.keyLength();
  const QString damaged = QStringLiteral("Die Indexdatei ist beschädigt: ");
  const EntryHashKey seed = entryHashKey(QRandomGenerator::system()->generate64());
  std::vector<std::uint64_t> named((std::size_t(count) + 64) / 64, 0);
  const auto isNamed = [&](std::uint32_t r) { return (named[r / 64] >> (r % 64)) & 1u; };
  std::optional<QString> why;
  std::uint64_t entrySum = 0;
  QByteArray previous(length, Qt::Uninitialized);
  bool first = true;
  tag.forEachEntry([&](const char* key, std::uint32_t recno) {
    if (recno == 0 || recno > count) {
      why = damaged +
            QStringLiteral("die Ordnung %1 nennt den Datensatz %2, den es nicht gibt").arg(tag.name()).arg(recno);
      return false;
    }
    if (isNamed(recno)) {
      why = damaged + QStringLiteral("die Ordnung %1 nennt den Datensatz %2 mehrfach").arg(tag.name()).arg(recno);
      return false;
    }
    if (!first && cdxCompareKeys(tag.keyType(), key, previous.constData(), length) < 0) {
      why = damaged + QStringLiteral("die Schlüssel der Ordnung %1 sind nicht sortiert").arg(tag.name());
      return false;
    }
    first = false;
    std::memcpy(previous.data(), key, static_cast<std::size_t>(length));
    named[recno / 64] |= std::uint64_t(1) << (recno % 64);
    entrySum += entryHash(key, length, recno, seed);
    return true;
  });
  if (why) return why;

  // What the records say: fresh from the file (nobody changes it under the caller's lock).
  m_file.releaseBlock();
  TableKeySource source(*this, tag.info(), c.key, c.forCondition, c.direct);
  // In a unique tag a record whose key another took first has no entry of its own. In shared
  // use a record that another server has locked may be its append on the way into the orders
  // (entries come when it lets the record go, before it unlocks it; under this read lock none
  // come meanwhile); any other record without its entry is damage, as in exclusive use.
  const bool everyRecord = !tag.info().unique;
  std::uint64_t recordSum = 0;
  QByteArray key;
  for (std::uint32_t r = 1; r <= count && !why; ++r) {
    const bool in = source.keyOf(r, key);
    if (isNamed(r)) {
      if (!in)
        why = damaged + QStringLiteral("die Ordnung %1 nennt den Datensatz %2, den ihre Bedingung ausschließt")
                            .arg(tag.name())
                            .arg(r);
      else
        recordSum += entryHash(key.constData(), length, r, seed);
    } else if (in && everyRecord && !m_file.recordLockedElsewhere(r)) {
      why = damaged + QStringLiteral("der Datensatz %1 fehlt in der Ordnung %2").arg(r).arg(tag.name());
    }
  }
  source.scanned();
  if (!why && recordSum != entrySum)
    why = damaged +
          QStringLiteral("ein Eintrag der Ordnung %1 passt nicht zum Schlüssel seines Datensatzes").arg(tag.name());
  return why;
}

std::shared_ptr<TagOrder> IndexSet::orderFor(CdxTag& tag) {
  m_order = std::make_shared<TagOrder>(*this, tag);
  return m_order;
}

void IndexSet::lock(bool write) {
  if (m_file.exclusive()) {
    ++m_lockDepth;
    return;
  }
  if (m_lockDepth == 0 || (write && !m_lockWrite)) {
    if (!m_file.lockIndex(write, kIndexLockTimeoutMs))
      fail(gencode::kLock, oscode::kLockViolation,
           QStringLiteral("Der Index der Tabelle wird gerade von einem anderen Benutzer geändert"), m_file.path());
    m_lockWrite = m_lockWrite || write;
    if (m_lockDepth == 0) m_lockEpoch = ++m_lockCount;
  }
  ++m_lockDepth;
}

void IndexSet::unlock() {
  if (m_lockDepth == 0) return;
  if (--m_lockDepth == 0) {
    m_lockEpoch = 0;
    if (!m_file.exclusive()) m_file.unlockIndex();
    m_lockWrite = false;
  }
}

bool IndexSet::beginChange(DbServer&, ChangeStage stage, ErrorInfo& error) {
  if (m_bags.empty()) return true;
  // One step on every index file; the first failure is handed back with its file's name.
  const auto eachFile = [&](auto&& step) {
    for (int b = 0; b < bagCount(); ++b) {
      try {
        step(bagFile(b));
      } catch (const VzError& e) {
        error = e.info();
        if (error.fileName.isEmpty()) error.fileName = bagPath(b);
        return false;
      }
    }
    return true;
  };
  // An append the server holds: the entries come when it lets the record go, under the lock
  // then. Space is set aside now, so that a full disk still refuses the append.
  if (stage == ChangeStage::HeldAppend) {
    if (!eachFile([](CdxFile& file) { file.reserveForAllTags(); })) return false;
    m_holding = true;
    return true;
  }
  try {
    lock(true);
  } catch (const VzError& e) {
    error = e.info();
    return false;
  }
  // A change the index files cannot take (a full disk) is refused before the record is written;
  // a released append had its space set aside when it was appended.
  if (!eachFile([&](CdxFile& file) { file.prepareChange(file.tagCount(), stage != ChangeStage::Release); })) {
    unlock();
    return false;
  }
  m_changeLocked = true;
  return true;
}

void IndexSet::endChange(DbServer&) {
  m_holding = false;
  if (!m_changeLocked) return;
  m_changeLocked = false;
  unlock();
}

bool IndexSet::recordChanged(DbServer& server, const RecordChange& change, ErrorInfo& error) {
  if (m_bags.empty()) return true;
  // In exclusive use appended records wait in memory: the file and its count get them before an
  // index names them, so that a crash never leaves entries behind the last record.
  if (m_file.appendsPending() && !m_file.writePending(error)) return false;
  if (m_holding) return true;
  // The bytes that changed; entries whose key and condition read none of them stay as they are.
  int first = 0;
  int last = m_file.recordLength() - 1;
  const bool append = change.before.isEmpty();
  if (!append) {
    const qsizetype n = std::min(change.before.size(), change.after.size());
    while (first < n && change.before[first] == change.after[first]) ++first;
    if (first == n) return true;
    last = int(n) - 1;
    while (last > first && change.before[last] == change.after[last]) --last;
  }
  const bool blank = append && change.after == QByteArrayView(m_file.blankRecord());
  struct Done {
    CdxTag* tag;
    std::optional<QByteArray> before;
    std::optional<QByteArray> after;
  };
  std::vector<Done> done;
  for (int b = 0; b < bagCount(); ++b) {
    try {
      WriteGuard guard(*this);
      CdxFile& file = bagFile(b);
      CdxFile::ChangeGroup group(file);
      const int count = file.tagCount();
      for (int i = 0; i < count; ++i) {
        CdxTag& tag = *file.tag(i);
        Compiled& c = compiled(tag);
        if (!append && !changeNeeded(c, first, last)) continue;
        const auto keyIn = [&](QByteArrayView image) -> std::optional<QByteArray> {
          const RecordView record(server, image, change.recno);
          if (!included(c.forCondition, record)) return std::nullopt;
          if (QByteArray direct; directKey(c.direct, image.data(), direct)) return direct;
          return keyFromValue(evaluate(c.key, record), tag.keyType(), tag.keyLength(), m_file.codePage(), tag.name());
        };
        std::optional<QByteArray> before;
        if (!append) before = keyIn(change.before);
        std::optional<QByteArray> after;
        if (blank && !c.usesRecno) {
          if (!c.blankKey) c.blankKey = keyIn(change.after);
          after = *c.blankKey;
        } else {
          after = keyIn(change.after);
        }
        if (before == after) continue;
        tag.replace(change.recno, before, after);
        done.push_back({&tag, std::move(before), std::move(after)});
      }
      group.commit();
    } catch (const VzError& e) {
      error = e.info();
      if (error.fileName.isEmpty()) error.fileName = bagPath(b);
      // What went in before the failure comes out again, so that every order still agrees
      // with the table (the caller takes an appended record back).
      for (auto it = done.rbegin(); it != done.rend(); ++it) {
        try {
          WriteGuard guard(*this);
          it->tag->replace(change.recno, it->after, it->before);
        } catch (const VzError&) {
        }
      }
      if (error.genCode == gencode::kCorruption) dropBag(b);
      return false;
    }
  }
  if (m_order) m_order->forget(change.recno);
  return true;
}

bool IndexSet::tableRebuilt(DbServer&, ErrorInfo& error) {
  if (m_bags.empty()) return true;
  try {
    WriteGuard guard(*this);
    rebuildAll();
  } catch (const VzError& e) {
    error = e.info();
    return false;
  }
  if (m_order) m_order->forget(0);
  return true;
}

// -------------------------------------------------------------------------------------------
// TagOrder

TagOrder::TagOrder(IndexSet& set, CdxTag& tag) : m_set(set), m_tag(&tag) { m_cursor.emplace(tag); }

// On a local disk the steps of a walk first try without the index lock: a step served from the
// pages read before, with the file unchanged since, needs no lock (two system calls less per
// record). Anything else runs again under the lock.
template <class F>
std::uint32_t TagOrder::read(F&& step) {
  if (m_set.lockFreeReads() && !m_set.locked()) {
    try {
      CdxFile::LockFreeRead lockFree(m_tag->file());
      return step();
    } catch (const CdxNeedsLock&) {
    }
  }
  IndexSet::ReadGuard guard(m_set);
  return step();
}

// An entry whose record number is 0 or behind the last record (damage, or a crash during a
// build) is damage the walk or seek cannot go past: nothing behind it can be trusted to be the
// rest of the order. It is raised as the corruption error (the server then closes the file).
// Without the lock the step goes again under it first: the pages read may be others' news.
void TagOrder::checkEntry() {
  if (!m_cursor->isValid()) return;
  const std::uint32_t r = m_cursor->recno();
  DbfFile& table = m_set.table();
  if (r != 0 && (r <= table.count() || r <= table.refreshCount())) return;
  if (!m_set.locked()) throw CdxNeedsLock{};
  const int bag = m_set.bagOf(*m_tag);
  const QString file = bag >= 0 ? m_set.bagPath(bag) : m_tag->file().path();
  ErrorInfo e = makeError(gencode::kCorruption, 0,
                          QStringLiteral("Die Indexdatei ist beschädigt: die Ordnung %1 nennt den Datensatz %2, "
                                         "den es nicht gibt")
                              .arg(m_tag->name())
                              .arg(r),
                          QString(), file);
  e.subSystem = QString::fromLatin1(kSubSystem);
  throw VzError(std::move(e));
}

// The entry a step lands on becomes the walk's place: the next step goes on from that entry,
// never from where its record's key would stand (an entry whose key does not fit its record would
// send the walk back or far ahead).
std::uint32_t TagOrder::land() {
  checkEntry();
  return remember();
}

std::uint32_t TagOrder::remember() {
  if (!m_cursor->isValid()) {
    m_placeRecno = 0;
    return 0;
  }
  m_placeRecno = m_cursor->recno();
  assignBytes(m_placeKey, m_cursor->key().constData(), m_cursor->key().size());
  return m_placeRecno;
}

std::uint32_t TagOrder::first() {
  return read([&] {
    m_cursor->goTop();
    return land();
  });
}

std::uint32_t TagOrder::last() {
  return read([&] {
    m_cursor->goBottom();
    return land();
  });
}

bool TagOrder::placeAt(std::uint32_t recno) {
  if (recno != 0 && recno == m_placeRecno) return m_cursor->goNear(m_placeKey, recno);
  DbfFile& table = m_set.table();
  const char* image = table.record(recno, DbfFile::Access::Random);
  if (!image) {
    // Not a record (any more): stand behind the last entry.
    m_cursor->goBottom();
    m_cursor->next();
    return false;
  }
  const RecordView record(m_set.server(), QByteArrayView(image, table.recordLength()), recno);
  const std::optional<QByteArray> key = m_set.keyOf(*m_tag, record, false);
  return m_cursor->goNear(*key, recno);
}

std::uint32_t TagOrder::next(std::uint32_t recno) {
  return read([&] {
    if (here() != recno && !placeAt(recno)) return land();
    m_cursor->next();
    return land();
  });
}

std::uint32_t TagOrder::previous(std::uint32_t recno) {
  return read([&] {
    if (here() != recno) placeAt(recno);
    m_cursor->prev();
    return land();
  });
}

// On a local disk a seek first goes without the index lock. Its result holds when, after the
// descent and `settle` (which reads the record found), nobody holds the index write lock and the
// change counter is still that of the pages used: a change under way holds that lock, and every
// change that touched the file raised the counter before it let the lock go, so the record read
// is one the index named when it was read. Otherwise (or on any page that makes no sense) the
// caller seeks again under the lock. Saves the lock and its unlock.
bool TagOrder::seekWithoutLock(const QByteArray& key, const std::function<bool(std::uint32_t, bool)>& settle) {
  if (!m_set.lockFreeReads() || m_set.locked()) return false;
  try {
    CdxFile::OptimisticRead attempt(m_tag->file());
    const bool hit = m_cursor->seek(key, true);
    const std::uint32_t r = here();
    // An entry naming no record is raised as damage only under the lock.
    if (m_cursor->isValid() && (r == 0 || r > m_set.table().count())) return false;
    if (!settle(r, hit) || m_set.table().indexBeingChanged() || !attempt.unchanged()) return false;
    remember();
    return true;
  } catch (const CdxNeedsLock&) {
  } catch (const VzError&) {
  }
  return false;
}

std::uint32_t TagOrder::seek(const QByteArray& key, bool* found) {
  IndexSet::ReadGuard guard(m_set);
  *found = m_cursor->seek(key, true);
  return land();
}

bool TagOrder::cursorMatches(const QByteArray& key) const {
  if (!m_cursor->isValid()) return false;
  const int length = static_cast<int>(std::min<qsizetype>(key.size(), m_cursor->key().size()));
  return cdxCompareKeys(m_tag->keyType(), m_cursor->key().constData(), key.constData(), length) == 0;
}

void TagOrder::forget(std::uint32_t recno) {
  if (recno == 0 || here() == recno) m_cursor.emplace(*m_tag);
  // The record's entry moved with its new key: a walk goes on from there.
  if (recno == 0 || m_placeRecno == recno) m_placeRecno = 0;
}

}  // namespace vz::db
