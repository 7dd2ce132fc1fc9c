// What users of other command-line database readers tried with every verb,
// as a table of cases run against the built program over Northwind (as
// built by Microsoft's public script, truth/rows/nw2000): the command, its
// exit code, and what stdout and stderr hold. Expected texts come from the
// truth rows and the public script (names, columns, keys, defaults,
// checks, indexes), written out by hand in the export's script style.
//
// Rows of the table, by what was reported:
//  * a write that fails (a full disk; a closed pipe while SIGPIPE is
//    ignored) is an error with its reason and exit 1; with SIGPIPE at its
//    default a closed pipe ends the program quietly;
//  * an object the file does not hold exits 2 in every verb;
//  * names as users type them: any letter case, schema.name, [brackets],
//    "quotes"; an ambiguous name lists its candidates;
//  * a view given to rows or schema says it is a view and where its
//    definition is;
//  * definition of keys, foreign keys, tables, defaults, checks, indexes;
//  * export --out names a file for sql, a folder for csv and per-table
//    scripts; --tables takes blanks after commas;
//  * no log lines on stderr unless -v; a refusal names --force;
//  * JSON values typed; type codes and version text trimmed;
//  * --help of a verb explains its options; --version;
//  * text columns padded by display width;
//  * the row options (--no-header, --delimiter, --null, --date-format,
//    --format insert) and tables -1.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace pw {
namespace {

constexpr const char* kNorthwind = "v655_northwind_script2008.mdf";
constexpr const char* kMembers = "v655_member_from2005_cjk.mdf";

struct Expect {
    enum Kind { Exactly, Holds, Lacks } kind;
    std::string text;
};
Expect exactly(std::string text) { return {Expect::Exactly, std::move(text)}; }
Expect holds(std::string text) { return {Expect::Holds, std::move(text)}; }
Expect lacks(std::string text) { return {Expect::Lacks, std::move(text)}; }

struct Case {
    const char* about;
    // The command after the program: {nw} is the Northwind file (quoted),
    // {members} the CJK file, {out} a folder of this test, {cli} the
    // program, {nwpath} and {outpath} the unquoted paths (for messages).
    std::string command;
    int exitCode;
    std::vector<Expect> out;  // nothing listed: not checked
    std::vector<Expect> err;
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class CliVerbs : public ::testing::Test {
protected:
    std::string expand(const std::string& text) const {
        std::string out = replaced(text, "{nw}", "'" + test::corpusFile(kNorthwind).string() + "'");
        out = replaced(out, "{members}", "'" + test::corpusFile(kMembers).string() + "'");
        out = replaced(out, "{nwpath}", test::corpusFile(kNorthwind).string());
        out = replaced(out, "{out}", "'" + dir.path().string() + "'");
        out = replaced(out, "{outpath}", dir.path().string());
        return replaced(out, "{cli}", test::cliCommand());
    }

    void run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const std::string command = expand(c.command);
            const std::string line = command.rfind("env ", 0) == 0 || command.rfind("bash ", 0) == 0
                                         ? command
                                         : test::cliCommand() + " " + command;
            const test::CommandResult result = test::runCommand(line);
            SCOPED_TRACE(std::string(c.about) + ": " + line);
            EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
            check(result.out, c.out, "stdout");
            check(result.err, c.err, "stderr");
        }
    }

    void check(const std::string& text, const std::vector<Expect>& expects, const char* stream) const {
        for (const Expect& expect : expects) {
            const std::string wanted = expand(expect.text);
            switch (expect.kind) {
                case Expect::Exactly: EXPECT_EQ(text, wanted) << stream; break;
                case Expect::Holds: EXPECT_NE(text.find(wanted), std::string::npos) << stream << ":\n" << text; break;
                case Expect::Lacks: EXPECT_EQ(text.find(wanted), std::string::npos) << stream << ":\n" << text; break;
            }
        }
    }

    test::TempDir dir;
};

const std::string kOrderDetailsFirstRow =
    "OrderID\tProductID\tUnitPrice\tQuantity\tDiscount\n10248\t11\t14.0000\t12\t0\n";
const std::string kOrdersHeader =
    "OrderID\tCustomerID\tEmployeeID\tOrderDate\tRequiredDate\tShippedDate\tShipVia\tFreight\tShipName\tShipAddress\t"
    "ShipCity\tShipRegion\tShipPostalCode\tShipCountry\n";
const std::string kOrdersScript =
    "CREATE TABLE [dbo].[Orders] (\r\n"
    "    [OrderID] int IDENTITY(1,1) NOT NULL,\r\n"
    "    [CustomerID] nchar(5) NULL,\r\n"
    "    [EmployeeID] int NULL,\r\n"
    "    [OrderDate] datetime NULL,\r\n"
    "    [RequiredDate] datetime NULL,\r\n"
    "    [ShippedDate] datetime NULL,\r\n"
    "    [ShipVia] int NULL,\r\n"
    "    [Freight] money NULL,\r\n"
    "    [ShipName] nvarchar(40) NULL,\r\n"
    "    [ShipAddress] nvarchar(60) NULL,\r\n"
    "    [ShipCity] nvarchar(15) NULL,\r\n"
    "    [ShipRegion] nvarchar(15) NULL,\r\n"
    "    [ShipPostalCode] nvarchar(10) NULL,\r\n"
    "    [ShipCountry] nvarchar(15) NULL,\r\n"
    "    CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([OrderID] ASC)\r\n"
    ")\r\nGO\r\n"
    "ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [DF_Orders_Freight] DEFAULT ((0)) FOR [Freight]\r\nGO\r\n"
    // The indexes the script that made the file creates on Orders
    // (truth/scripts/mssamples_instnwnd.sql), in that order.
    "CREATE NONCLUSTERED INDEX [CustomerID] ON [dbo].[Orders] ([CustomerID] ASC)\r\nGO\r\n"
    "CREATE NONCLUSTERED INDEX [CustomersOrders] ON [dbo].[Orders] ([CustomerID] ASC)\r\nGO\r\n"
    "CREATE NONCLUSTERED INDEX [EmployeeID] ON [dbo].[Orders] ([EmployeeID] ASC)\r\nGO\r\n"
    "CREATE NONCLUSTERED INDEX [EmployeesOrders] ON [dbo].[Orders] ([EmployeeID] ASC)\r\nGO\r\n"
    "CREATE NONCLUSTERED INDEX [OrderDate] ON [dbo].[Orders] ([OrderDate] ASC)\r\nGO\r\n"
    "CREATE NONCLUSTERED INDEX [ShippedDate] ON [dbo].[Orders] ([ShippedDate] ASC)\r\nGO\r\n"
    "CREATE NONCLUSTERED INDEX [ShippersOrders] ON [dbo].[Orders] ([ShipVia] ASC)\r\nGO\r\n"
    "CREATE NONCLUSTERED INDEX [ShipPostalCode] ON [dbo].[Orders] ([ShipPostalCode] ASC)\r\nGO\r\n"
    "ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_Customers] FOREIGN KEY ([CustomerID]) "
    "REFERENCES [dbo].[Customers] ([CustomerID])\r\nGO\r\n"
    "ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_Employees] FOREIGN KEY ([EmployeeID]) "
    "REFERENCES [dbo].[Employees] ([EmployeeID])\r\nGO\r\n"
    "ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_Shippers] FOREIGN KEY ([ShipVia]) "
    "REFERENCES [dbo].[Shippers] ([ShipperID])\r\nGO\r\n";
const std::string kShippersScript =
    "CREATE TABLE [dbo].[Shippers] (\r\n"
    "    [ShipperID] int IDENTITY(1,1) NOT NULL,\r\n"
    "    [CompanyName] nvarchar(40) NOT NULL,\r\n"
    "    [Phone] nvarchar(24) NULL,\r\n"
    "    CONSTRAINT [PK_Shippers] PRIMARY KEY CLUSTERED ([ShipperID] ASC)\r\n"
    ")\r\nGO\r\n";

TEST_F(CliVerbs, WriteErrorsAreReported) {
    PW_REQUIRE_CORPUS();
    run({
        {"a full disk",
         "rows {nw} 'Order Details' > /dev/full",
         1,
         {exactly("")},
         {exactly("pagewright-cli: writing the output failed: No space left on device\n")}},
        {"help to a full disk",
         "rows --help > /dev/full",
         1,
         {},
         {exactly("pagewright-cli: writing the output failed: No space left on device\n")}},
        {"a closed pipe while SIGPIPE is ignored",
         "bash -c \"env --ignore-signal=PIPE {cli} rows {nw} Orders --format json | head -c 1 > /dev/null; "
         "exit \\${PIPESTATUS[0]}\"",
         1,
         {},
         {exactly("pagewright-cli: writing the output failed: Broken pipe\n")}},
        {"a closed pipe: SIGPIPE's quiet end",
         "bash -c \"env --default-signal=PIPE {cli} rows {nw} Orders --format json | head -c 1 > /dev/null; "
         "exit \\${PIPESTATUS[0]}\"",
         128 + 13,
         {},
         {exactly("")}},
    });
}

TEST_F(CliVerbs, UnknownObjectsExitTwoInEveryVerb) {
    PW_REQUIRE_CORPUS();
    run({
        {"rows", "rows {nw} Nope", 2, {exactly("")}, {exactly("pagewright-cli: no table named 'Nope' in {nwpath}\n")}},
        {"schema",
         "schema {nw} Nope",
         2,
         {exactly("")},
         {exactly("pagewright-cli: no table named 'Nope' in {nwpath}\n")}},
        {"schema --sql",
         "schema {nw} Nope --sql",
         2,
         {exactly("")},
         {exactly("pagewright-cli: no user table named 'Nope' in {nwpath}\n")}},
        {"export --tables",
         "export {nw} --tables Orders,Nope --to csv --out {out}/csv",
         2,
         {exactly("")},
         {exactly("pagewright-cli: no user table named 'Nope' in {nwpath}\n")}},
        {"definition",
         "definition {nw} Nope",
         2,
         {exactly("")},
         {exactly("pagewright-cli: no object named 'Nope' in {nwpath}\n")}},
        {"page",
         "page {nw} 1:99999",
         2,
         {exactly("")},
         {exactly("pagewright-cli: page 1:99999 is outside the file\n")}},
    });
    EXPECT_FALSE(std::filesystem::exists(dir.file("csv")));
}

TEST_F(CliVerbs, NamesAsUsersTypeThem) {
    PW_REQUIRE_CORPUS();
    std::vector<Case> cases;
    for (const char* typed : {"'order details'", "'[Order Details]'", "'\"Order Details\"'", "'dbo.[order details]'",
                              "'DBO.\"Order Details\"'", "'[dbo].[Order Details]'", "'\"dbo\".\"ORDER DETAILS\"'"})
        cases.push_back({"a table typed as a user types it",
                         std::string("rows {nw} ") + typed + " --limit 1",
                         0,
                         {exactly(kOrderDetailsFirstRow)},
                         {exactly("")}});
    for (const char* typed : {"ORDERS", "dbo.Orders", "Dbo.oRDERS"})
        cases.push_back({"letter case",
                         std::string("rows {nw} ") + typed + " --limit 0",
                         0,
                         {exactly(kOrdersHeader)},
                         {exactly("")}});
    cases.push_back({"a name three indexes share",
                     "definition {nw} postalcode",
                     2,
                     {exactly("")},
                     {exactly("pagewright-cli: 'postalcode' names 3 objects: dbo.Customers.PostalCode, "
                              "dbo.Employees.PostalCode, dbo.Suppliers.PostalCode; type one of them\n")}});
    cases.push_back(
        {"one of them, by its table",
         "definition {nw} customers.PostalCode",
         0,
         {exactly("CREATE NONCLUSTERED INDEX [PostalCode] ON [dbo].[Customers] ([PostalCode] ASC)\r\nGO\r\n")},
         {exactly("")}});
    cases.push_back(
        {"with schema and table",
         "definition {nw} 'dbo.[Order Details].ProductID'",
         0,
         {exactly("CREATE NONCLUSTERED INDEX [ProductID] ON [dbo].[Order Details] ([ProductID] ASC)\r\nGO\r\n")},
         {exactly("")}});
    cases.push_back({"export --tables takes blanks after commas",
                     "export {nw} --to csv --out {out}/two --tables 'Orders, [order details] ,customers'",
                     0,
                     {holds("3 tables, 3076 rows written")},
                     {exactly("")}});
    run(cases);
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("two")))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"Customers.csv", "Order Details.csv", "Orders.csv", "_export.csv"}));
}

TEST_F(CliVerbs, AViewIsNoTable) {
    PW_REQUIRE_CORPUS();
    const std::string hint =
        "pagewright-cli: 'Invoices' is a view, not a table (a view stores no rows of its own); its definition: "
        "pagewright-cli definition {nwpath} dbo.Invoices\n";
    run({
        {"rows of a view", "rows {nw} Invoices", 2, {exactly("")}, {exactly(hint)}},
        {"schema of a view",
         "schema {nw} invoices",
         2,
         {exactly("")},
         {exactly(replaced(hint, "'Invoices'", "'invoices'"))}},
        {"its definition",
         "definition {nw} dbo.Invoices",
         0,
         {holds("create view Invoices AS\r\nSELECT Orders.ShipName")},
         {exactly("")}},
        {"a key given to rows",
         "rows {nw} PK_Orders",
         2,
         {exactly("")},
         {exactly("pagewright-cli: 'PK_Orders' is a constraint, not a table (of dbo.Orders); its definition: "
                  "pagewright-cli definition {nwpath} dbo.PK_Orders\n")}},
    });
}

TEST_F(CliVerbs, DefinitionOfEveryObjectWithAScript) {
    PW_REQUIRE_CORPUS();
    run({
        {"primary key",
         "definition {nw} PK_Orders",
         0,
         {exactly(
             "ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([OrderID] ASC)\r\nGO\r\n")},
         {exactly("")}},
        {"foreign key",
         "definition {nw} FK_Orders_Customers",
         0,
         {exactly("ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_Customers] FOREIGN KEY "
                  "([CustomerID]) REFERENCES [dbo].[Customers] ([CustomerID])\r\nGO\r\n")},
         {exactly("")}},
        {"table", "definition {nw} Orders", 0, {exactly(kOrdersScript)}, {exactly("")}},
        {"schema --sql of a table", "schema {nw} orders --sql", 0, {exactly(kOrdersScript)}, {exactly("")}},
        {"schema --sql of another", "schema {nw} Shippers --sql", 0, {exactly(kShippersScript)}, {exactly("")}},
        {"default",
         "definition {nw} DF_Orders_Freight",
         0,
         {exactly(
             "ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [DF_Orders_Freight] DEFAULT ((0)) FOR [Freight]\r\nGO\r\n")},
         {exactly("")}},
        {"check",
         "definition {nw} CK_Birthdate",
         0,
         {exactly("ALTER TABLE [dbo].[Employees] WITH NOCHECK ADD CONSTRAINT [CK_Birthdate] CHECK "
                  "([BirthDate]<getdate())\r\nGO\r\n")},
         {exactly("")}},
        {"index",
         "definition {nw} ShippersOrders",
         0,
         {exactly("CREATE NONCLUSTERED INDEX [ShippersOrders] ON [dbo].[Orders] ([ShipVia] ASC)\r\nGO\r\n")},
         {exactly("")}},
    });
}

TEST_F(CliVerbs, OutputFilesAndFolders) {
    PW_REQUIRE_CORPUS();
    std::filesystem::create_directories(dir.file("folder"));
    run({
        {"--out names the script",
         "export {nw} --to sql --schema-only --out {out}/nw.sql",
         0,
         {holds("dbo.Orders"), holds("{outpath}/nw.sql\n")},
         {exactly("")}},
        {"--out names a folder for per-table scripts",
         "export {nw} --to sql --schema-only --script-per-table --out {out}/per",
         0,
         {holds("{outpath}/per/dbo.Orders.sql\n")},
         {exactly("")}},
        {"a folder where a file is wanted",
         "export {nw} --to sql --out {out}/folder",
         2,
         {exactly("")},
         {exactly("pagewright-cli: --out {outpath}/folder is a folder; --to sql writes one file: name the file (or add "
                  "--script-per-table for a folder)\n")}},
        {"a file where a folder is wanted",
         "export {nw} --to csv --out {out}/nw.sql",
         2,
         {exactly("")},
         {exactly("pagewright-cli: --out {outpath}/nw.sql is a file; --to csv writes a folder of files\n")}},
    });
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("nw.sql")));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("per") / "dbo.Orders.sql"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("per") / "NORTHWND_objects.sql"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
}

TEST_F(CliVerbs, MessagesOnStderr) {
    PW_REQUIRE_CORPUS();
    const std::string summary =
        "table        status              rows  undecodable   damage  written to\n"
        "dbo.Shippers complete               3            0        0  {outpath}/csv/Shippers.csv\n"
        "1 tables, 3 rows written, 0 values could not be decoded (written as NULL)\n";
    run({
        {"no log lines by default",
         "export {nw} --to csv --out {out}/csv --tables Shippers",
         0,
         {exactly(summary)},
         {exactly("")}},
        {"a refusal says what to do",
         "export {nw} --to csv --out {out}/csv --tables Shippers",
         1,
         {exactly("")},
         {exactly("pagewright-cli: {outpath}/csv/Shippers.csv exists; not overwritten (--force replaces it)\n")}},
        {"--force replaces",
         "export {nw} --to csv --out {out}/csv --tables Shippers --force",
         0,
         {exactly(summary)},
         {exactly("")}},
        {"a single file is refused before the file is read",
         "export {nw} --to sqlite --out {out}/csv/Shippers.csv",
         1,
         {exactly("")},
         {exactly("pagewright-cli: {outpath}/csv/Shippers.csv exists; not overwritten (--force replaces it)\n")}},
        {"-v adds the log",
         "export {nw} --to csv --out {out}/verbose --tables Shippers -v",
         0,
         {},
         {holds("Saved 3 rows of dbo.Shippers to {outpath}/verbose/Shippers.csv\n")}},
        {"--progress without a terminal",
         "export {nw} --to csv --out {out}/progress --tables Shippers --progress",
         0,
         {},
         {holds(" 100%\n"), lacks("Saved")}},
        {"-q silences progress", "rows {nw} Shippers -q --progress", 0, {}, {exactly("")}},
        {"-q and -v",
         "rows {nw} Shippers -qv",
         2,
         {exactly("")},
         {exactly("pagewright-cli: -q (--quiet) and -v (--verbose) exclude each other\n")}},
    });
}

TEST_F(CliVerbs, JsonValuesAreTyped) {
    PW_REQUIRE_CORPUS();
    run({
        {"rows",
         "rows {nw} Shippers --format json",
         0,
         {exactly("[{\"ShipperID\":1,\"CompanyName\":\"Speedy Express\",\"Phone\":\"(503) 555-9831\"},\n"
                  "{\"ShipperID\":2,\"CompanyName\":\"United Package\",\"Phone\":\"(503) 555-3199\"},\n"
                  "{\"ShipperID\":3,\"CompanyName\":\"Federal Shipping\",\"Phone\":\"(503) 555-9931\"}]\n")},
         {exactly("")}},
        {"booleans and money",
         "rows {nw} Products --format jsonl --limit 1",
         0,
         {exactly("{\"ProductID\":1,\"ProductName\":\"Chai\",\"SupplierID\":1,\"CategoryID\":1,\"QuantityPerUnit\":"
                  "\"10 boxes x 20 bags\",\"UnitPrice\":\"18.0000\",\"UnitsInStock\":39,\"UnitsOnOrder\":0,"
                  "\"ReorderLevel\":10,\"Discontinued\":false}\n")},
         {exactly("")}},
        {"tables",
         "tables {nw} --format json",
         0,
         {holds("{\"name\":\"Orders\",\"schema\":\"dbo\",\"type\":\"U\",\"kind\":\"user table\",\"id\":"),
          holds("\"type\":\"PK\",\"kind\":\"constraint\""), lacks("\"U \""), lacks("\"D \"")},
         {exactly("")}},
        {"info",
         "info {nw} --format json",
         0,
         {holds("\"version\":655,\"createVersion\":655,\"versionText\":\"SQL Server 2008\","),
          holds("\"collationId\":61448,\"collationName\":\"Latin1_General_CI_AI\",\"codePage\":1252")},
         {exactly("")}},
        {"schema",
         "schema {nw} Shippers --format json",
         0,
         {holds("\"name\":\"Shippers\",\"schema\":\"dbo\",\"type\":\"U\""),
          holds("\"name\":\"ShipperID\",\"type\":\"int\",\"typeText\":\"int(4)\",\"systemTypeId\":56,"),
          holds("\"nullable\":false,\"identity\":\"identity(1,1)\",\"computed\":false"),
          holds("{\"name\":\"PK_Shippers\",\"type\":\"PK\",")},
         {exactly("")}},
    });
}

TEST_F(CliVerbs, HelpExplainsEveryVerb) {
    PW_REQUIRE_CORPUS();
    run({
        {"rows --help",
         "rows --help",
         0,
         {holds("Usage: pagewright-cli rows FILE TABLE [OPTIONS]\n"), holds("\n  --mode standard|advanced\n"),
          holds("\n  --deleted\n      Also delivers ghost records"), holds("\n  --deleted-scan\n      As --deleted,"),
          holds("\n  --date-format PATTERN\n"), holds("\n  --binary hex|base64|raw\n"), holds("\n  -q, --quiet\n"),
          holds("json (an\narray of objects, one per row and line, like sqlite3 -json)"),
          holds("Exit codes:\n  0  the work is complete\n")},
         {exactly("")}},
        {"export --help",
         "export --help",
         0,
         {holds("\n  --compatible\n      sql: one INSERT statement per row"), holds("\n  --collation\n"),
          holds("\n  --no-max\n"), holds("\n  --force\n")},
         {exactly("")}},
        {"an unknown option names --help",
         "rows {nw} Orders --bogus",
         2,
         {exactly("")},
         {exactly("pagewright-cli: unknown option --bogus for 'rows' (see: pagewright-cli rows --help)\n")}},
        {"--version", "--version", 0, {exactly("pagewright-cli " PW_VERSION "\n")}, {exactly("")}},
        {"--help",
         "--help",
         0,
         {holds("Exit codes:\n  0  the work is complete\n  1  the input cannot be read, or the output could not be"),
          holds("\n  2  a usage error, or an object the file does not hold\n"),
          holds("\n  3  the work completed with loss")},
         {exactly("")}},
    });
}

TEST_F(CliVerbs, TextColumnsByDisplayWidth) {
    PW_REQUIRE_CORPUS();
    // 會員編號 takes 8 columns, 姓名 4 and WHERE 5: the types line up after 8.
    run({{"schema of a table with Chinese names",
          "schema {members}",
          0,
          {exactly("通訊錄 (id 2105058535, type U, 3 rows, 1 data pages)\n"
                   "     1  會員編號 int          NOT NULL\n"
                   "     2  姓名     nvarchar(50) NOT NULL\n"
                   "     3  行動電話 nchar(10)    NULL\n"
                   "     4  公司電話 nchar(10)    NULL\n"
                   "     5  家居電話 nchar(10)    NULL\n"
                   "     6  WHERE    nvarchar(50) NULL\n"
                   "\n")},
          {exactly("")}}});
}

TEST_F(CliVerbs, RowOptionsAndNames) {
    PW_REQUIRE_CORPUS();
    run({
        {"tables -1",
         "tables {nw} -1",
         0,
         {exactly("Categories\nCustomerCustomerDemo\nCustomerDemographics\nCustomers\nEmployeeTerritories\nEmployees\n"
                  "Order Details\nOrders\nProducts\nRegion\nShippers\nSuppliers\nTerritories\n")},
         {exactly("")}},
        {"--no-header and --delimiter",
         "rows {nw} Shippers --format csv --no-header --delimiter ';'",
         0,
         {exactly("1;Speedy Express;(503) 555-9831\r\n2;United Package;(503) 555-3199\r\n"
                  "3;Federal Shipping;(503) 555-9931\r\n")},
         {exactly("")}},
        {"--null and --date-format",
         "rows {nw} Orders --limit 1 --no-header --null NULL --date-format '%d.%m.%Y %H:%M'",
         0,
         {exactly("10248\tVINET\t5\t04.07.1996 00:00\t01.08.1996 00:00\t16.07.1996 00:00\t3\t32.3800\t"
                  "Vins et alcools Chevalier\t59 rue de l'Abbaye\tReims\tNULL\t51100\tFrance\n")},
         {exactly("")}},
        {"--format insert",
         "rows {nw} Shippers --format insert --limit 2",
         0,
         {exactly("SET IDENTITY_INSERT [dbo].[Shippers] ON;\n"
                  "INSERT INTO [dbo].[Shippers] ([ShipperID], [CompanyName], [Phone]) VALUES (1, N'Speedy Express', "
                  "N'(503) 555-9831');\n"
                  "INSERT INTO [dbo].[Shippers] ([ShipperID], [CompanyName], [Phone]) VALUES (2, N'United Package', "
                  "N'(503) 555-3199');\n"
                  "SET IDENTITY_INSERT [dbo].[Shippers] OFF;\n")},
         {exactly("")}},
        {"an option another format has",
         "rows {nw} Orders --delimiter ';'",
         2,
         {exactly("")},
         {exactly("pagewright-cli: --delimiter applies to --format csv, not tsv\n")}},
        {"raw bytes in JSON",
         "rows {nw} Categories --format json --binary raw",
         2,
         {exactly("")},
         {exactly("pagewright-cli: --binary raw cannot be written in JSON (a JSON string holds text): use hex or "
                  "base64\n")}},
        {"an unknown conversion",
         "rows {nw} Orders --date-format '%Q'",
         2,
         {exactly("")},
         {exactly("pagewright-cli: --date-format: unknown conversion '%Q' (known: %Y %y %m %b %d %H %I %p %M %S %f %z "
                  "%F %T %%)\n")}},
    });
}

}  // namespace
}  // namespace pw
