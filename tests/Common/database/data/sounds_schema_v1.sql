CREATE TABLE TAGGROUP(ID integer primary key,Name text,IsFactory integer,CONSTRAINT unique_tag_group UNIQUE(Name) ON CONFLICT IGNORE);
CREATE TABLE TAGS(ID integer primary key,Name text,GroupID integer,IsFactory integer,CONSTRAINT unique_tag UNIQUE(Name,GroupID) ON CONFLICT IGNORE,FOREIGN KEY(GroupID) REFERENCES TAGGROUP(ID) ON UPDATE CASCADE ON DELETE CASCADE);
CREATE TABLE LIBRARY(ID integer primary key,LibID text,FormattedName text,Version text,Path text,CONSTRAINT unique_lib UNIQUE(LibID) ON CONFLICT IGNORE);
CREATE TABLE PATHS(ID integer primary key,Path text,CONSTRAINT unique_path UNIQUE(Path) ON CONFLICT IGNORE);
CREATE TABLE FILENAMES(ID integer primary key,Name text,CONSTRAINT unique_filename UNIQUE(Name) ON CONFLICT IGNORE);
CREATE TABLE KITPIECES(ID integer primary key,Name text,CONSTRAINT unique_kits UNIQUE(Name) ON CONFLICT IGNORE);
CREATE TABLE GENRE(ID integer primary key,Name text,CONSTRAINT unique_genre UNIQUE(Name) ON CONFLICT IGNORE);
CREATE TABLE MANUFACTURER(ID integer primary key,Name text,CONSTRAINT unique_genre UNIQUE(Name) ON CONFLICT IGNORE);
CREATE TABLE TOOLS(ID integer primary key,Name text,CONSTRAINT unique_genre UNIQUE(Name) ON CONFLICT IGNORE);
CREATE TABLE SOUNDENTITY(ID integer,Name text,FilenameID integer,PathID integer,LibraryID integer,KitpieceID integer,PosIx integer,DrumIx integer,ToolIx integer,SnareOn integer,Intensity integer,Height integer,Width integer,NrArticulations integer,Length integer,ExtraInfo text,Favorite integer DEFAULT 0,Prio integer DEFAULT 0,GenreID integer,ToolID integer,ManufacturerID integer,FOREIGN KEY(ManufacturerID) REFERENCES MANUFACTURER(ID) ON UPDATE CASCADE ON DELETE CASCADE,FOREIGN KEY(ToolID) REFERENCES TOOLS(ID) ON UPDATE CASCADE ON DELETE CASCADE,FOREIGN KEY(FilenameID) REFERENCES FILENAMES(ID) ON UPDATE CASCADE ON DELETE CASCADE,FOREIGN KEY(LibraryID) REFERENCES LIBRARY(ID) ON UPDATE CASCADE ON DELETE CASCADE,FOREIGN KEY(KitpieceID) REFERENCES KITPIECES(ID) ON UPDATE CASCADE ON DELETE CASCADE,FOREIGN KEY(GenreID) REFERENCES GENRE(ID) ON UPDATE CASCADE ON DELETE CASCADE,CONSTRAINT unique_entity UNIQUE(PathID, FileNameID, LibraryID, PosIx, DrumIx, ToolIx, SnareOn) ON CONFLICT IGNORE,CONSTRAINT primary_entityID PRIMARY KEY(ID) ON CONFLICT IGNORE);
CREATE TABLE REL_ENT_TAGS(EntID integer,TagID integer,IsFactory integer,FOREIGN KEY(EntID) REFERENCES SOUNDENTITY(ID) ON UPDATE CASCADE ON DELETE CASCADE,FOREIGN KEY(TagID) REFERENCES TAGS(ID) ON UPDATE CASCADE ON DELETE CASCADE,CONSTRAINT primary_entTags PRIMARY KEY(EntID,TagID) ON CONFLICT IGNORE);
CREATE VIRTUAL TABLE ent_fts using fts4()
/* ent_fts(content) */;
CREATE TABLE IF NOT EXISTS 'ent_fts_content'(docid INTEGER PRIMARY KEY, 'c0content');
CREATE TABLE IF NOT EXISTS 'ent_fts_segments'(blockid INTEGER PRIMARY KEY, block BLOB);
CREATE TABLE IF NOT EXISTS 'ent_fts_segdir'(level INTEGER,idx INTEGER,start_block INTEGER,leaves_end_block INTEGER,end_block INTEGER,root BLOB,PRIMARY KEY(level, idx));
CREATE TABLE IF NOT EXISTS 'ent_fts_docsize'(docid INTEGER PRIMARY KEY, size BLOB);
CREATE TABLE IF NOT EXISTS 'ent_fts_stat'(id INTEGER PRIMARY KEY, value BLOB);
CREATE VIRTUAL TABLE rel_fts using fts4()
/* rel_fts(content) */;
CREATE TABLE IF NOT EXISTS 'rel_fts_content'(docid INTEGER PRIMARY KEY, 'c0content');
CREATE TABLE IF NOT EXISTS 'rel_fts_segments'(blockid INTEGER PRIMARY KEY, block BLOB);
CREATE TABLE IF NOT EXISTS 'rel_fts_segdir'(level INTEGER,idx INTEGER,start_block INTEGER,leaves_end_block INTEGER,end_block INTEGER,root BLOB,PRIMARY KEY(level, idx));
CREATE TABLE IF NOT EXISTS 'rel_fts_docsize'(docid INTEGER PRIMARY KEY, size BLOB);
CREATE TABLE IF NOT EXISTS 'rel_fts_stat'(id INTEGER PRIMARY KEY, value BLOB);
CREATE TRIGGER trig_delete_FTS4entity AFTER DELETE ON SOUNDENTITY BEGIN DELETE FROM ent_fts where ent_fts.DocID=OLD.ID; END;
