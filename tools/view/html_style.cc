/*
 * Holds the style sheet and the search script that are pasted whole into the pages, so that a page
 * needs no separate style file and the search needs only words.js besides.
 */
#include "view/html_style.h"

namespace orvcat::view {

// The .box rule shrinks a drawing to fit the window: --w is its widest line in characters, each
// taken as .61em wide. With --w 80, a 16px em and a 400px window, that is (400 - 64) / 48.8, about
// 6.9px; at 1000px it would be 19px, so min keeps 1em.
const char kPageStyle[] =
    "body{font-family:sans-serif;margin:1em auto;max-width:60em;padding:0 1em;"
    "background:#fff;color:#000;overflow-wrap:anywhere}"
    "header{background:#000;color:#0aa;padding:.3em .8em}"
    "header h1{font-size:1.3em;margin:.2em 0}"
    "pre{font-family:\"DejaVu Sans Mono\",monospace;background:#000;color:#aaa;"
    "padding:.8em;line-height:1.2;white-space:pre-wrap;overflow-wrap:anywhere}"
    "pre .box{display:block;white-space:pre;overflow-x:auto;"
    "font-size:min(1em,calc((100vw - 4em) / (var(--w) * .61)))}"
    "a{color:#00a}a:focus{outline:3px solid #fa0}"
    "nav ul{list-style:none;padding-left:1.2em}"
    ".links{margin:.3em 0}"
    ".stale{background:#fee;border:1px solid #a00;padding:.3em .6em}"
    ".end,.author,.noplace{color:#555}"
    "@media print{header{background:none;color:#000}pre{background:none;color:#000}"
    "form,.links,.author{display:none}a{color:#000}}";

// A term matches the start of a word, and a page must match each term: "save fi" finds pages with
// a word beginning with save and one beginning with fi. Only A to Z are lower-cased in the query,
// so a key of d.words holding such a capital cannot match beyond it. The page numbers index both
// d.pages and d.titles.
const char kSearchScript[] =
    "(function(){var form=document.getElementById('search');form.hidden=false;"
    "var q=new URLSearchParams(location.search).get('q')||'';"
    "form.querySelector('input').value=q;"
    "window.orvcatWords=function(d){"
    "var terms=q.replace(/[A-Z]/g,function(c){return c.toLowerCase();})"
    ".split(/[^0-9a-z\\u00c0-\\uffff]+/).filter(function(t){return t.length>0;});"
    "if(!terms.length)return;var found=null;"
    "terms.forEach(function(t){var pages={};Object.keys(d.words).forEach(function(w){"
    "if(w.lastIndexOf(t,0)===0)d.words[w].forEach(function(p){pages[p]=1;});});"
    "if(found===null){found=pages;}else{Object.keys(found).forEach(function(p){"
    "if(!pages[p])delete found[p];});}});"
    "var list=Object.keys(found).map(Number).sort(function(a,b){return a-b;});"
    "var hits=document.getElementById('hits');hits.textContent='';"
    "document.getElementById('found').textContent=list.length?"
    "(list.length===1?'1 page holds ':list.length+' pages hold ')+q:'No page holds '+q;"
    "list.forEach(function(p){var li=document.createElement('li');"
    "var a=document.createElement('a');a.href=d.pages[p];"
    // A title is the page's own escaped text, made by the export: no markup of the text.
    "a.innerHTML=d.titles[p];li.appendChild(a);hits.appendChild(li);});};})();";

}  // namespace orvcat::view
