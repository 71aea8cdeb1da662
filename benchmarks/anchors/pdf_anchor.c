/* The anchor of the PDF comparison (benchmarks/compare.py): what a small program that writes the
 * delivery times list with Pango and Cairo does, on the same rows, paper and layout as
 * despachos-report. It reads the rows as `despachos-db exec` writes them (a line of column names,
 * then one line per row, fields separated by tabs) one line at a time, and draws each page as it
 * goes: letter upright, margins of 720 twips at the top and bottom and 360 and 180 at the sides,
 * the report header on the first page, the column headings on every page, rows of 260 twips on
 * alternating white and silver, a page footer with "PAGINA: n DE: m", and the average of the days
 * at the end.
 *
 *   pdf_anchor ROWS.tsv OUT.pdf
 */

#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Converts twips to PDF points at 20 twips a point, so the 720-twip top margin is 36 points. */
#define TWIPS(t) ((t) / 20.0) /* points */

/* Page size and margins in twips; the right margin is not named, since rules and row bands are
   drawn a fixed 11520 twips wide from Left. */
enum { PageWidth = 12240, PageHeight = 15840, Top = 720, Bottom = 720, Left = 360 };
/* Heights of each band in twips; main uses them both to precompute the page count and to lay out
   the pages, so the two must stay in step. */
enum { ReportHeader = 1600, PageHeader = 360, Row = 260, PageFooter = 380, ReportFooter = 420 };

struct Column {
    const char* name;
    int left, width, right_aligned;
};

/* Source column name in the TSV header, left offset from the Left margin, cell width and right
   alignment; main relies on this order (3 and 4 are dates, 5 the days, 6 the weight). */
static const struct Column columns[] = {
    {"FACTURA", 0, 1300, 0},          {"IDCLIENTE", 1350, 1000, 0}, {"TNOMBRE", 2400, 4100, 0},
    {"FECHA", 6550, 1100, 0},         {"ENTREGA", 7700, 1100, 0},   {"DIAS", 8850, 900, 1},
    {"PESO_ESTIMADO", 9800, 1700, 1},
};
enum { ColumnCount = sizeof columns / sizeof columns[0] };

/* Printed headings, parallel to columns by position. */
static const char* const headings[] = {"FACTURA", "CLIENTE", "", "FECHA", "ENTREGA", "DIAS", "PESO EST. Kg."};
static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

/* Drawing state shared by text, rule and footer; main creates it before the first of those calls. */
static cairo_t* cr;
static PangoLayout* layout;
static PangoFontDescription *regular, *bold;

/* Draws one cell at (x, y) in twips. Right alignment moves the start by width minus text width,
   and text wider than the cell is clipped to a box one Row high: a 50 pt number in the 45 pt DIAS
   cell starts 5 pt left of it and loses those 5 pt. */
static void text(const char* value, int x, int y, int width, int right_aligned, int is_bold) {
    int w, h;
    pango_layout_set_font_description(layout, is_bold ? bold : regular);
    pango_layout_set_text(layout, value, -1);
    pango_layout_get_size(layout, &w, &h);
    double left = TWIPS(x);
    double text_width = (double)w / PANGO_SCALE;
    int clip = text_width > TWIPS(width);
    if (right_aligned)
        left += TWIPS(width) - text_width;
    if (clip) {
        cairo_save(cr);
        cairo_rectangle(cr, TWIPS(x), TWIPS(y), TWIPS(width), TWIPS(Row));
        cairo_clip(cr);
    }
    cairo_move_to(cr, left, TWIPS(y));
    pango_cairo_show_layout(cr, layout);
    if (clip)
        cairo_restore(cr);
}

static void rule(int y) {
    cairo_set_line_width(cr, TWIPS(15));
    cairo_move_to(cr, TWIPS(Left), TWIPS(y));
    cairo_line_to(cr, TWIPS(Left + 11520), TWIPS(y));
    cairo_stroke(cr);
}

/* "2026-11-06 10:15:00" as "06-Nov-26". */
static void short_date(const char* iso, char* out, size_t size) {
    int year, month, day;
    if (sscanf(iso, "%d-%d-%d", &year, &month, &day) != 3 || month < 1 || month > 12) {
        snprintf(out, size, "%s", iso);
        return;
    }
    snprintf(out, size, "%02d-%s-%02d", day, months[month - 1], year % 100);
}

/* 1234.5 as "1,234.50". */
static void amount(double value, char* out, size_t size) {
    char digits[64];
    snprintf(digits, sizeof digits, "%.2f", value < 0 ? -value : value);
    char* point = strchr(digits, '.');
    size_t whole = (size_t)(point - digits), at = 0;
    if (value < 0 && at + 1 < size)
        out[at++] = '-';
    for (size_t i = 0; i < whole && at + 1 < size; ++i) {
        out[at++] = digits[i];
        if ((whole - i - 1) % 3 == 0 && i + 1 < whole && at + 1 < size)
            out[at++] = ',';
    }
    snprintf(out + at, size - at, "%s", point);
}

/* Splits in place on tabs into at most `most` fields, so extra tabs stay inside the last field;
   the second loop clears the newline of the last field even when the first stopped early. */
static int split(char* line, char** fields, int most) {
    int count = 0;
    fields[count++] = line;
    for (char* c = line; *c && count < most; ++c) {
        if (*c == '\t') {
            *c = 0;
            fields[count++] = c + 1;
        } else if (*c == '\n') {
            *c = 0;
        }
    }
    for (char* c = fields[count - 1]; *c; ++c)
        if (*c == '\n')
            *c = 0;
    return count;
}

static void footer(int page, int pages, const char* date) {
    char line[128];
    /* 15840 - 720 - 380 + 80 puts the footer text at 14820 twips, 80 below the top of the footer
       band. */
    const int y = PageHeight - Bottom - PageFooter + 80;
    text(date, Left, y, 3000, 0, 0);
    text("demo", Left + 3100, y, 1500, 0, 0);
    snprintf(line, sizeof line, "PAGINA: %d DE: %d", page, pages);
    text(line, Left + 11520 - 3400, y, 3400, 1, 0);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "pdf_anchor ROWS.tsv OUT.pdf\n");
        return 64;
    }
    FILE* rows = fopen(argv[1], "r");
    if (!rows)
        return 66;
    /* The page count goes on every page: count the rows first, as a report engine would know it. */
    char* line = NULL;
    size_t capacity = 0;
    /* Starts at -1 so the header line is not counted; an empty file leaves -1, clamped to 0 below. */
    long count = -1;
    while (getline(&line, &capacity, rows) > 0)
        ++count;
    if (count < 0)
        count = 0;
    /* Body is 14020 twips: the first page holds (14020 - 1600 - 360) / 260 = 46 rows and later
       ones 52, so 100 rows take 1 + ceil(54 / 52) = 3 pages. */
    const int body = PageHeight - Top - Bottom - PageFooter;
    const int first = (body - ReportHeader - PageHeader) / Row, later = (body - PageHeader) / Row;
    int pages = 1;
    if (count > first)
        pages += (int)((count - first + later - 1) / later);
    /* Adds a page when the report footer cannot follow the last row: with 46 rows, 720 + 1600 +
       360 + 11960 + 420 = 15060 exceeds 14740, so the total becomes 2. */
    if ((count <= first ? Top + ReportHeader + PageHeader + count * Row
                        : Top + PageHeader + ((count - first - 1) % later + 1) * Row) +
            ReportFooter >
        PageHeight - Bottom - PageFooter)
        ++pages;

    /* Rereads from the header line, which the counting pass consumed. */
    rewind(rows);
    cairo_surface_t* surface = cairo_pdf_surface_create(argv[2], TWIPS(PageWidth), TWIPS(PageHeight));
    cr = cairo_create(surface);
    layout = pango_cairo_create_layout(cr);
    regular = pango_font_description_from_string("Liberation Sans 8");
    bold = pango_font_description_from_string("Liberation Sans Bold 8");

    char* fields[16];
    /* Field position of each column, -1 when the header lacks it; with repeated names the last one
       wins. */
    int index[ColumnCount];
    int date_column = -1;
    if (getline(&line, &capacity, rows) > 0) {
        int n = split(line, fields, 16);
        for (int c = 0; c < ColumnCount; ++c) {
            index[c] = -1;
            for (int f = 0; f < n; ++f)
                if (strcasecmp(fields[f], columns[c].name) == 0)
                    index[c] = f;
        }
        for (int f = 0; f < n; ++f)
            if (strcasecmp(fields[f], "REPORTDATE") == 0)
                date_column = f;
    }

    /* Shade starts at 0, so the first row is white and rows alternate across page breaks. */
    int page = 1, y = Top, shade = 0;
    double days = 0;
    long counted = 0;
    char report_date[64] = "", cell[256];
    /* Report header and the first page header. */
    text("DISTRIBUIDORA", Left + 1600, y + 60, 9900, 0, 1);
    text("REPORTE DE TIEMPOS DE ENTREGA", Left + 1600, y + 500, 9900, 0, 1);
    text("** Solo se toman tiempos de facturas entregadas y que requieren una ruta.", Left + 1600, y + 1160,
         9900, 0, 0);
    y += ReportHeader;
    /* Each pass after the first closes the previous page with its footer before starting a new one
       with the column headings. */
    for (int pass = 0;; ++pass) {
        if (pass > 0) {
            footer(page, pages, report_date);
            cairo_show_page(cr);
            ++page;
            y = Top;
        }
        for (int c = 0; c < ColumnCount; ++c)
            text(headings[c], Left + columns[c].left, y + 20, columns[c].width, columns[c].right_aligned, 1);
        rule(y + 320);
        y += PageHeader;
        int more = 0;
        /* Only whole rows fit above the footer band. */
        while (y + Row <= PageHeight - Bottom - PageFooter) {
            if (getline(&line, &capacity, rows) <= 0)
                break;
            more = 1;
            int n = split(line, fields, 16);
            if (shade) {
                cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
                cairo_rectangle(cr, TWIPS(Left), TWIPS(y), TWIPS(11520), TWIPS(Row));
                cairo_fill(cr);
                /* Text colour goes back to black after the silver band. */
                cairo_set_source_rgb(cr, 0, 0, 0);
            }
            shade = !shade;
            for (int c = 0; c < ColumnCount; ++c) {
                const char* value = index[c] >= 0 && index[c] < n ? fields[index[c]] : "";
                /* The marker for a null value is printed blank. */
                if (strcmp(value, "\\N") == 0)
                    value = "";
                if (c == 3 || c == 4) {
                    short_date(value, cell, sizeof cell);
                    value = cell;
                } else if (c == 6) {
                    amount(atof(value), cell, sizeof cell);
                    value = cell;
                }
                text(value, Left + columns[c].left, y + 20, columns[c].width, columns[c].right_aligned, 0);
            }
            /* Every row carrying a DIAS field counts toward the average; an empty or null one adds
               0 days. */
            if (index[5] >= 0 && index[5] < n) {
                days += atof(fields[index[5]]);
                ++counted;
            }
            /* The footer date is taken from the first row with a non-empty REPORTDATE, before page
               one's footer is drawn. */
            if (date_column >= 0 && date_column < n && !report_date[0])
                snprintf(report_date, sizeof report_date, "%s", fields[date_column]);
            y += Row;
        }
        /* Ends when a pass read no row or input reached end of file. */
        if (!more || feof(rows)) {
            /* The report footer goes onto a page of its own when it does not fit under the last
               row. */
            if (y + ReportFooter > PageHeight - Bottom - PageFooter) {
                footer(page, pages, report_date);
                cairo_show_page(cr);
                ++page;
                y = Top;
            }
            rule(y + 60);
            /* The average is rounded to whole days, and 0 when no row was counted. */
            snprintf(cell, sizeof cell, "%.0f", counted ? days / counted : 0.0);
            text(cell, Left + 8850, y + 120, 900, 1, 1);
            footer(page, pages, report_date);
            cairo_show_page(cr);
            break;
        }
    }
    g_object_unref(layout);
    pango_font_description_free(regular);
    pango_font_description_free(bold);
    cairo_destroy(cr);
    /* Finishing writes the PDF out, so the status checked next covers write failures; 73 reports
       one. */
    cairo_surface_finish(surface);
    const int status = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? 0 : 73;
    cairo_surface_destroy(surface);
    free(line);
    fclose(rows);
    return status;
}
